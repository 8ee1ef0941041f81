// The object parsers with a context, for the whole-configuration parser.
#pragma once

#include "corvane/data_group.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/virtual.hpp"
#include "detail.hpp"

namespace corvane::detail {

bool parse_virtual(Ctx& c, Sv& s, Virtual& v);
bool parse_pool(Ctx& c, Sv& s, Pool& p);
bool parse_snat_pool(Ctx& c, Sv& s, SnatPool& p);
bool parse_data_group(Ctx& c, Sv& s, DataGroup& d);
bool parse_partition(Ctx& c, Sv& s, Partition& p);

// The skip alternatives of an object body: skip_block, then (virtual servers
// only) a bare word list, then skip_line.
bool skip_property(Ctx& c, Sv& s, bool word_lists);

}  // namespace corvane::detail
