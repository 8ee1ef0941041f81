// read_yaml of every record type on any text, and round trips of what it reads.
#include "reader_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel_fuzz::run_reader(vantrel_fuzz::Format::Yaml, data, size);
    return 0;
}
