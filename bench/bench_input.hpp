// What the C++ benchmarks share: reading the configuration they time.
#pragma once

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace bench {

// The whole file, or nothing after a message when it cannot be read.
inline std::optional<std::string> read_config(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return std::nullopt;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return std::move(buf).str();
}

}  // namespace bench
