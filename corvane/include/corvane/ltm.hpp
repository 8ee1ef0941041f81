// The whole configuration: the five object kinds among everything else.
#pragma once

#include <string_view>
#include <vector>

#include "corvane/data_group.hpp"
#include "corvane/grammar.hpp"
#include "corvane/parse_result.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/virtual.hpp"

namespace corvane {

// Receives the objects of a configuration one by one, as the whole-
// configuration parser reads them: each kind in text order, and the added
// "Common" partition last. A handler may move from the object, which lives
// only for the call; its slices live as long as the input text. The parser
// passes on what a handler throws.
class LtmSink {
public:
    virtual void add(Partition&& partition) = 0;
    virtual void add(Virtual&& virtual_server) = 0;
    virtual void add(Pool&& pool) = 0;
    virtual void add(SnatPool&& snat_pool) = 0;
    virtual void add(DataGroup&& data_group) = 0;

protected:
    ~LtmSink() = default;
};

struct LTM {
    std::vector<Partition> partitions;
    std::vector<Virtual> virtual_servers;
    std::vector<Pool> pools;
    std::vector<SnatPool> snat_pools;
    std::vector<DataGroup> data_groups;

    bool operator==(const LTM&) const = default;

    // Succeeds on any text, in time linear in its length: blocks it does not
    // read are skipped. The partition list always holds one named "Common"
    // (appended last when the text names none). The rest is empty unless the
    // text ends inside, or with the beginning of, an "ltm snatpool" block.
    static ParseResult<LTM> parse(std::string_view input);
    // The same reading, each object handed to `sink` as soon as it is read
    // rather than kept: no list of the whole configuration is built.
    static ParseResult<Unit> parse(std::string_view input, LtmSink& sink);

    // The top-level line skip: ws, then the rest of the line, braces
    // included ("IsNot" when only white space is left); the line end stays.
    static ParseResult<Unit> skip_line_item(std::string_view input);
};

}  // namespace corvane
