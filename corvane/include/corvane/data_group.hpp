// "ltm data-group internal" blocks.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "corvane/ltm_path.hpp"
#include "corvane/parse_result.hpp"

namespace corvane {

// Record key to data value, each key once, in the order keys first appear
// in the text; a later record with the same key replaces the value in place.
using DataGroupRecords = std::vector<std::pair<std::string_view, std::string_view>>;

struct DataGroup {
    LtmPath name;  // trimmed
    DataGroupRecords records;
    std::string_view description;  // quotes dropped
    std::string_view type;         // quotes dropped

    bool operator==(const DataGroup&) const = default;

    static ParseResult<DataGroup> parse(std::string_view input);
};

}  // namespace corvane
