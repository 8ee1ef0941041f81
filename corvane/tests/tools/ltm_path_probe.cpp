// Reads object paths, one per line as hexadecimal UTF-8, and prints the
// matcher's captures: "-" for no match, else five fields (partition, name,
// rd, port, svc), each "-" when absent or "." and the capture in hex.
// With --pattern, prints the pattern text instead.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/ltm_path.hpp"

namespace {

std::string to_hex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : s) {
        auto ch = static_cast<unsigned char>(c);
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out;
}

std::optional<std::string> from_hex(std::string_view hex) {
    auto value = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string field(const std::optional<std::string_view>& capture) {
    if (!capture) return "-";
    std::string out(1, '.');
    out += to_hex(*capture);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--pattern") {
        std::cout << corvane::LTM_PATH_PATTERN << "\n";
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        auto text = from_hex(line);
        if (!text) {
            std::cerr << "bad input line: " << line << "\n";
            return 2;
        }
        auto caps = corvane::match_ltm_path(*text);
        if (!caps) {
            std::cout << "-\n";
            continue;
        }
        std::cout << field(caps->partition) << ' ' << field(caps->name) << ' ' << field(caps->rd) << ' '
                  << field(caps->port) << ' ' << field(caps->svc) << '\n';
    }
    return 0;
}
