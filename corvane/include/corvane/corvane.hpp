// Everything of the parser library.
#pragma once

#include "corvane/data_group.hpp"
#include "corvane/destination.hpp"
#include "corvane/grammar.hpp"
#include "corvane/ltm.hpp"
#include "corvane/ltm_path.hpp"
#include "corvane/parse_result.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/service_ports.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/unicode.hpp"
#include "corvane/virtual.hpp"
