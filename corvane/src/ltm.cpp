// The whole configuration: the five known object kinds are read, everything
// else is skipped block by block or line by line. Succeeds on any text.
#include "corvane/ltm.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "detail.hpp"
#include "objects.hpp"
#include "scan.hpp"

namespace corvane {

namespace detail {
namespace {

// The objects being read, one of each kind, kept across items: their lists
// keep their storage from object to object, unless a sink takes them.
struct Scratch {
    Virtual virtual_server;
    Pool pool;
    SnatPool snat_pool;
    DataGroup data_group;
    Partition partition;
};

// Which object parser can get past its keyword at the start of a line.
enum class Header { None, Virtual, Pool, SnatPool, DataGroup, Partition, SnatPoolCut };

// The object keywords but the partition's begin with "ltm " and differ in
// their fifth byte, so at most one parser can match; the others would fail
// with "Tag" at once. SnatPoolCut: the text ends with a beginning of
// "ltm snatpool", where the streaming keyword asks for more input.
Header header_at(Sv s) noexcept {
    if (s.front() == 'a') return s.starts_with("auth partition") ? Header::Partition : Header::None;
    if (s.size() < 12 && Sv("ltm snatpool").starts_with(s)) return Header::SnatPoolCut;
    if (s.size() < 5 || s.substr(0, 4) != "ltm ") return Header::None;
    switch (s[4]) {
        case 'v':
            return s.starts_with("ltm virtual") ? Header::Virtual : Header::None;
        case 'p':
            return s.starts_with("ltm pool") ? Header::Pool : Header::None;
        case 's':
            return s.starts_with("ltm snatpool") ? Header::SnatPool : Header::None;
        case 'd':
            return s.starts_with("ltm data-group internal") ? Header::DataGroup : Header::None;
        default:
            return Header::None;
    }
}

// The object whose header begins at `s`, handed to `sink` when it reads.
bool read_object(Ctx& c, Sv& s, Header header, Scratch& x, LtmSink& sink, bool& has_common) {
    switch (header) {
        case Header::Virtual:
            if (!parse_complete(c, s, x.virtual_server, parse_virtual)) return false;
            sink.add(std::move(x.virtual_server));
            return true;
        case Header::Pool:
            if (!parse_complete(c, s, x.pool, parse_pool)) return false;
            sink.add(std::move(x.pool));
            return true;
        case Header::SnatPool:
            if (!parse_complete(c, s, x.snat_pool, parse_snat_pool)) return false;
            sink.add(std::move(x.snat_pool));
            return true;
        case Header::DataGroup:
            if (!parse_complete(c, s, x.data_group, parse_data_group)) return false;
            sink.add(std::move(x.data_group));
            return true;
        case Header::Partition:
            if (!parse_complete(c, s, x.partition, parse_partition)) return false;
            has_common = has_common || x.partition.name == "Common";
            sink.add(std::move(x.partition));
            return true;
        default:
            return fail(c, s, ErrorKind::Tag);
    }
}

// read_object at `t`, with the memo's part: what an object that fails has
// read is remembered for the objects tried after it, which start later and
// may read the same text (see chain_memo.hpp). What an object that reads has
// read is consumed.
bool try_object(Ctx& c, Sv& s, Header header, Scratch& x, LtmSink& sink, bool& has_common) {
    c.object_tried(s);
    const bool read = read_object(c, s, header, x, sink, has_common);
    c.object_done(read);
    return read;
}

// Where skip_block ends when its "{" stands at `open`. Its lines run up to
// the first "}" (there is no nesting), and the separated list of lines gives
// success exactly when nothing but white space stands between the braces, or
// the white space before that "}" holds a tab or a line end; a blank alone
// makes the last line touch it. The first "}" is remembered: the failed block
// starts of a long stretch without a fitting one all end at the same brace,
// and it is found once.
class BlockEnds {
public:
    bool find(LineScanner& scan, const char* d, std::size_t size, std::size_t open, std::size_t& end) noexcept {
        if (open + 1 < from_ || open + 1 > close_) {
            from_ = open + 1;
            close_ = scan.next_close(from_);
            if (close_ < size) {
                stop_ = last_non_blank(d, open, close_);
                work::detail::call_global(work::Global::TopLevel, close_ - stop_);
                fits_ = (class_of(d[stop_]) & (kTab | kEol)) != 0;
            }
        }
        if (close_ >= size || !(fits_ || stop_ == open)) return false;
        end = close_ + 1;
        return true;
    }

private:
    // The last byte before `q` that is not a blank; `lower` (before `q`) is
    // not one, so the walk stops there at the latest.
    static std::size_t last_non_blank(const char* d, std::size_t lower, std::size_t q) noexcept {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Indents are long: eight blanks at a time.
        while (q - lower > 8) {
            std::uint64_t word;
            std::memcpy(&word, d + q - 8, 8);
            word ^= 0x2020202020202020u;
            if (word != 0) return q - 1 - (static_cast<std::size_t>(__builtin_clzll(word)) >> 3);
            q -= 8;
        }
#endif
        while (d[q - 1] == ' ') --q;
        return q - 1;
    }

    // No "}" in [from_, close_); close_ is one, or the end of the text.
    std::size_t from_ = SIZE_MAX;
    std::size_t close_ = 0;
    std::size_t stop_ = 0;  // the last byte before close_ that is not a blank
    bool fits_ = false;     // ... and it is a tab or a line end
};

// Keeps every object, for the parse that returns the whole configuration.
// It keeps copies, whose lists are allocated once at their size, and leaves
// the parser its objects with the storage of their lists.
class LtmCollector final : public LtmSink {
public:
    explicit LtmCollector(LTM& ltm) noexcept : ltm_(ltm) {}
    void add(Partition&& p) override {
        work::detail::add_global(work::Global::Values, 1);
        ltm_.partitions.push_back(p);
    }
    void add(Virtual&& v) override {
        std::size_t values = 1 + v.profiles.size() + v.vlans.size() + v.rules.size() + v.security_log_profiles.size();
        for (const PolicyEntry& policy : v.policies) values += 1 + policy.lines.size();
        work::detail::add_global(work::Global::Values, values);
        ltm_.virtual_servers.push_back(v);
    }
    void add(Pool&& p) override {
        work::detail::add_global(work::Global::Values, 1 + p.members.size());
        ltm_.pools.push_back(p);
    }
    void add(SnatPool&& p) override {
        work::detail::add_global(work::Global::Values, 1 + p.members.size());
        ltm_.snat_pools.push_back(p);
    }
    void add(DataGroup&& d) override {
        work::detail::add_global(work::Global::Values, 1 + d.records.size());
        ltm_.data_groups.push_back(d);
    }

private:
    LTM& ltm_;
};

}  // namespace

// Where the next item must be tried, passing over plain lines. A line is
// plain when it cannot begin an object (its first word is not flagged, or is
// flagged but no object keyword begins it), skip_block fails on it (its
// second word does not begin with "{"), it does not begin with "{" (a word
// list), and it does not reach into the flagged tail of the text: its only
// item is then the rest of the line, and the next item starts at the next
// line start. The one exception is a line of a single word before a line
// that begins with "{": skip_block reads that word, the line end and the
// "{", so such a line is not plain either.
class Landing {
public:
    Landing(LineScanner& scan, const char* d, std::size_t size) noexcept
        : scan_(scan),
          d_(d),
          size_(size),
          tail_(size > LineScanner::kFlaggedTail ? size - LineScanner::kFlaggedTail : 0) {}

    // From the line start `t`: the text's first item, or the first after a
    // skipped block.
    std::size_t at_line_start(std::size_t t) noexcept { return find(t, t, t, true); }

    // After the line end `eol` of a line whose item was the rest of the line.
    std::size_t after_line_end(std::size_t eol) noexcept { return find(eol, SIZE_MAX, eol, false); }

    // For the line the last search gave: the "{" that is its second word,
    // when the search saw one (else SIZE_MAX). skip_block goes from its first
    // word to it.
    std::size_t second_word_open() const noexcept { return open_; }

private:
    // `line`: the start of the line that `from` is on, or SIZE_MAX when
    // `from` is a line end. `lower`: where the search began.
    std::size_t find(std::size_t from, std::size_t line, std::size_t lower, bool lower_is_line_start) noexcept {
        for (;;) {
            std::size_t last_eol = line == SIZE_MAX ? from : SIZE_MAX;
            const std::size_t flag = scan_.next_flagged(from, last_eol);
            const bool exact = scan_.flags_exact();  // before the window may move back
            if (last_eol != SIZE_MAX) line = scan_.next_non_ws(last_eol);
            // A first word that begins like no object keyword: the line is
            // plain unless a later flag on it says otherwise.
            work::detail::add_global(work::Global::TopLevel, 1);  // each flagged byte is passed over once
            if (flag == line && flag < tail_ && d_[flag] != '{' &&
                header_at(Sv(d_ + flag, size_ - flag)) == Header::None) {
                from = flag + 1;
                continue;
            }
            const std::size_t at = unless_single_word_before(line, lower, lower_is_line_start);
            // A flagged "{" after the line's start, before any line end, is
            // its second word (the flags of the tail say nothing).
            open_ = at == line && flag > line && flag < tail_ && d_[flag] == '{' && exact ? flag : SIZE_MAX;
            return at;
        }
    }

    // `line`, or the line before it when that is a single word and `line`
    // begins with "{" (not before `lower`).
    std::size_t unless_single_word_before(std::size_t line, std::size_t lower, bool lower_is_line_start) noexcept {
        if (line >= size_ || d_[line] != '{') return line;
        std::size_t end = line;
        while (end > lower && is_ws(d_[end - 1])) --end;
        if (end == lower) return line;  // no line in between
        std::size_t word = end;
        while (word > lower && !is_ws(d_[word - 1])) --word;
        // What the search from `lower` passed over, read back once.
        work::detail::call_global(work::Global::TopLevel, line - word);
        if (word == lower) return lower_is_line_start ? word : line;
        // Alone on its line when the white space before it holds a line end;
        // after a line end `lower` is one, so the walk stops there.
        for (std::size_t i = word; is_ws(d_[i - 1]); --i) {
            if (is_eol(d_[i - 1])) return word;
        }
        return line;
    }

    LineScanner& scan_;
    const char* d_;
    std::size_t size_;
    std::size_t tail_;  // the flagged tail begins here
    std::size_t open_ = SIZE_MAX;
};

// The repetition over top-level items. Each item starts after white space, at
// `t`, and is the first of these that reads: an object (only when the line
// begins with its keyword), skip_block, a word list (only at a "{"), the rest
// of the line. Every item consumes at least one byte. The repetition ends at
// the end of the text, or where a text ends inside or at the beginning of an
// "ltm snatpool" block; the rest starts there. Plain lines (see Landing)
// are passed over without trying their item.
bool parse_ltm(Ctx& c, Sv& s, LtmSink& sink) {
    const char* const d = s.data();
    const std::size_t size = s.size();
    LineScanner scan(s);
    BlockEnds block_ends;
    Scratch x;
    bool has_common = false;
    Landing landing(scan, d, size);
    std::size_t t = size == 0 ? 0 : landing.at_line_start(scan.next_non_ws(0));
    std::size_t open = landing.second_word_open();  // SIZE_MAX: not known
    while (t < size) {
        work::detail::Reading reading;  // one top-level item
        work::detail::add(1);
        const char first = d[t];
        if (first == 'l' || first == 'a') {
            const Header header = header_at(Sv(d + t, size - t));
            if (header == Header::SnatPoolCut) break;
            if (header != Header::None) {
                Sv u(d + t, size - t);
                if (try_object(c, u, header, x, sink, has_common)) {
                    // The object parsers end after white space: no search,
                    // so the scanner does not classify what they read.
                    t = static_cast<std::size_t>(u.data() - d);
                    open = SIZE_MAX;
                    continue;
                }
                if (!ordinary(c)) break;  // a snatpool block cut by the end of the text
            }
        }
        // skip_block: a word (up to white space), white space, "{".
        std::size_t word_end = SIZE_MAX;
        std::size_t after_word = open;
        if (after_word == SIZE_MAX) {
            word_end = scan.next_ws(t);
            after_word = scan.next_non_ws(word_end);
        }
        open = SIZE_MAX;
        if (after_word < size && d[after_word] == '{') {
            std::size_t end;
            if (block_ends.find(scan, d, size, after_word, end)) {
                // A line end after the block makes the next item a line's.
                bool line_start;
                t = scan.next_non_ws(end, line_start);
                if (line_start && t < size) {
                    t = landing.at_line_start(t);
                    open = landing.second_word_open();
                }
                continue;
            }
        }
        if (first == '{') {
            Sv u(d + t, size - t);
            Unit unit;
            const bool read =
                parse_complete(c, u, unit, [](Ctx& ctx, Sv& v, Unit&) { return word_list_block(ctx, v, nullptr); });
            c.object_done(read);  // what it read is consumed, or its failure is remembered
            if (read) {
                t = static_cast<std::size_t>(u.data() - d);  // after white space, as above
                continue;
            }
        }
        // The rest of the line; then plain lines are passed over.
        const std::size_t eol = word_end < size && is_eol(d[word_end])
                                    ? word_end
                                    : scan.next_eol(word_end == SIZE_MAX ? after_word : word_end);
        t = eol < size ? landing.after_line_end(eol) : size;
        open = landing.second_word_open();
    }
    if (!has_common) sink.add(Partition{"Common", "", 0});
    s = Sv(d + t, size - t);
    return true;
}

}  // namespace detail

ParseResult<LTM> LTM::parse(std::string_view input) {
    return detail::parse_entry<LTM>(input, [](detail::Ctx& c, detail::Sv& s, LTM& ltm) {
        detail::LtmCollector sink(ltm);
        return detail::parse_ltm(c, s, sink);
    });
}

ParseResult<Unit> LTM::parse(std::string_view input, LtmSink& sink) {
    return detail::parse_entry<Unit>(input, [&](detail::Ctx& c, detail::Sv& s, Unit&) {
        return detail::parse_ltm(c, s, sink);
    });
}

ParseResult<Unit> LTM::skip_line_item(std::string_view input) {
    return detail::parse_entry<Unit>(input, [](detail::Ctx& c, detail::Sv& s, Unit&) {
        return detail::skip_line_item(c, s);
    });
}

}  // namespace corvane
