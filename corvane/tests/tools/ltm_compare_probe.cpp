// Reads each configuration file named on the command line and compares the
// library's parsers with the reference on it (the whole configuration, and
// each single-object parser on the whole text). Prints one
// line per file ("same" or the difference); exits with 1 when any differs.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ltm_compare.hpp"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        std::stringstream buf;
        buf << in.rdbuf();
        const std::string text = buf.str();
        std::string difference = corvane::reference::ltm_difference(text);
        if (difference.empty()) difference = corvane::reference::object_difference(text);
        if (difference.empty()) {
            std::printf("%s: same\n", argv[i]);
        } else {
            std::printf("%s: %s\n", argv[i], difference.c_str());
            status = 1;
        }
    }
    return status;
}
