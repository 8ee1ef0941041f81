// Placeholder definitions; replaced piece by piece by the real parsers.
#include "corvane/corvane.hpp"

namespace corvane {

namespace {
// Each parser not yet written fails with an Error outcome of kind Tag at the start of its input,
// leaving the last field empty.
ParseError not_yet(std::string_view input) { return ParseError{ErrorOutcome::Error, ErrorKind::Tag, input, {}}; }
}  // namespace

// Every kind gets the same name, matching the one kind that not_yet produces.
std::string_view error_kind_name(ErrorKind) noexcept { return "Tag"; }
// Builds its result through write_parse_error, so the returned string and the appended text are
// the same.
std::string format_parse_error(const ParseError& e) {
    std::string out;
    write_parse_error(out, e);
    return out;
}
// Appends to `out` without clearing it, and writes the code as Tag whatever `e` holds.
void write_parse_error(std::string& out, const ParseError& e) {
    out += "Parsing Error: Error { input: ";
    write_quoted(out, e.input);
    out += ", code: Tag }";
}
// The text goes between the quotes as it is, with no escaping, so a quote inside it is not marked.
void write_quoted(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}
// No text matches as a path here, so LtmPath::name below gives nothing, and partition_or returns
// the default unchanged.
std::optional<LtmPathCaptures> match_ltm_path(std::string_view) noexcept { return std::nullopt; }
LtmPath LtmPath::make(std::string_view text) noexcept { return LtmPath{text}; }
std::optional<std::string_view> LtmPath::name() const noexcept { return std::nullopt; }
std::optional<std::string_view> LtmPath::partition_or(std::optional<std::string_view> def) const noexcept {
    return def;
}
ParseResult<Virtual> Virtual::parse(std::string_view input) { return not_yet(input); }
ParseResult<MemberFqdn> MemberFqdn::parse(std::string_view input) { return not_yet(input); }
ParseResult<PoolMember> PoolMember::parse(std::string_view input) { return not_yet(input); }
ParseResult<Pool> Pool::parse(std::string_view input) { return not_yet(input); }
ParseResult<Partition> Partition::parse(std::string_view input) { return not_yet(input); }
ParseResult<SnatPool> SnatPool::parse(std::string_view input) { return not_yet(input); }
// Returns the default even when a partition line was read.
std::optional<std::string_view> SnatPool::partition_or(std::optional<std::string_view> def) const noexcept {
    return def;
}
ParseResult<DataGroup> DataGroup::parse(std::string_view input) { return not_yet(input); }
// The one stub that succeeds: it consumes the whole input, leaving the empty tail at its end as
// the rest, and yields an empty LTM.
ParseResult<LTM> LTM::parse(std::string_view input) { return ParseResult<LTM>(input.substr(input.size()), LTM{}); }
ParseResult<Destination> parse_destination(std::string_view text) { return not_yet(text); }
// Treats every name as unknown, with the same 65535 that the table lookup gives for a name it
// lacks.
std::uint16_t service_port(std::string_view) noexcept { return 65535; }

// These grammar helpers all fail at their input's start, whatever keyword or name argument they
// are given.
ParseResult<std::string_view> key_value(std::string_view input, std::string_view) { return not_yet(input); }
ParseResult<std::string_view> quoted_key_value_line(std::string_view input, std::string_view) { return not_yet(input); }
ParseResult<std::vector<std::string_view>> word_list_block(std::string_view input) { return not_yet(input); }
ParseResult<KeyValuePairs> key_value_block(std::string_view input, std::string_view) { return not_yet(input); }
ParseResult<Unit> keyword_open(std::string_view input, std::string_view, std::string_view) { return not_yet(input); }
ParseResult<Unit> tag_padded(std::string_view input, std::string_view) { return not_yet(input); }
ParseResult<std::string_view> block_end(std::string_view input, std::string_view) { return not_yet(input); }
ParseResult<SkippedBlock> skip_block(std::string_view input) { return not_yet(input); }
ParseResult<std::vector<SkippedBlock>> named_block_list(std::string_view input) { return not_yet(input); }
ParseResult<Unit> skip_line(std::string_view input) { return not_yet(input); }

}  // namespace corvane
