// "ltm snatpool" blocks. The header keyword and the braces match in streaming
// mode: text that ends before them reports incomplete input.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "corvane/ltm_path.hpp"
#include "corvane/parse_result.hpp"

namespace corvane {

struct SnatPool {
    LtmPath name;  // trimmed
    std::vector<std::string_view> members;
    std::string_view partition;  // the last "partition" line, raw

    bool operator==(const SnatPool&) const = default;

    static ParseResult<SnatPool> parse(std::string_view input);
    // The partition line's value when it is not empty and either the name has
    // a partition part or `def` is given; otherwise `def`.
    std::optional<std::string_view> partition_or(std::optional<std::string_view> def) const noexcept;
};

}  // namespace corvane
