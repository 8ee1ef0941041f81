// Collects the first document of a YAML text through the event parser and
// composes the reader's error texts.
#include "formats/yaml_events.hpp"

#include <yaml.h>

#include <new>
#include <string>
#include <utility>

namespace vantrel::formats::yaml {

namespace {

// Fixed texts for the error kinds that carry no message of their own; render() adds a position to
// the first two only.
constexpr std::string_view unknown_anchor_text = "unknown anchor";
constexpr std::string_view recursion_limit_text = "recursion limit exceeded";
constexpr std::string_view repetition_limit_text = "repetition limit exceeded";
constexpr std::string_view more_than_one_document_text =
    "deserializing from YAML containing more than one document is not supported";
constexpr std::string_view end_of_stream_text = "EOF while parsing a value";

class Parser {
public:
    // Sets up a libyaml parser over text; a failure to initialize it is reported as
    // std::bad_alloc.
    explicit Parser(std::string_view text) {
        if (!yaml_parser_initialize(&raw_)) throw std::bad_alloc();
        // An empty view may have a null data pointer, so a static zero byte supplies a real
        // address while the length stays 0.
        static const unsigned char empty[1] = {0};
        const unsigned char* data =
            text.empty() ? empty : reinterpret_cast<const unsigned char*>(text.data());
        // The encoding is left for the parser to detect: our texts are UTF-8,
        // and detection is what drops a leading byte order mark, which would
        // otherwise count as a character and shift the first line's indent.
        yaml_parser_set_input_string(&raw_, data, text.size());
    }
    ~Parser() { yaml_parser_delete(&raw_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The next event, or false after an error of the parser.
    bool next(yaml_event_t& event) {
        // A memory failure becomes std::bad_alloc; any other failure leaves problem, context and
        // marks in raw_ for syntax_error().
        if (yaml_parser_parse(&raw_, &event)) return true;
        if (raw_.error == YAML_MEMORY_ERROR) throw std::bad_alloc();
        return false;
    }
    const yaml_parser_t& raw() const { return raw_; }

private:
    yaml_parser_t raw_;
};

// Frees a parsed event when its scope ends, so every way out of the collector's loop body (return,
// continue or exception) releases it.
class EventGuard {
public:
    explicit EventGuard(yaml_event_t& event) : event_(event) {}
    ~EventGuard() { yaml_event_delete(&event_); }
    EventGuard(const EventGuard&) = delete;
    EventGuard& operator=(const EventGuard&) = delete;

private:
    yaml_event_t& event_;
};

Mark mark_of(const yaml_mark_t& m) { return Mark{m.line, m.column}; }

[[gnu::noinline]] Error syntax_error(const yaml_parser_t& p) {
    std::string s = p.problem ? p.problem : "unknown error";
    Mark problem = mark_of(p.problem_mark);
    if (problem.line != 0 || problem.column != 0) {
        append_position(s, problem);
    } else if (p.problem_offset != 0) {
        s += " at position ";
        s += std::to_string(p.problem_offset);
    }
    if (p.context) {
        s += ", ";
        s += p.context;
        Mark context = mark_of(p.context_mark);
        // The context's position is added only when known and different from the problem's, so the
        // same place is not printed twice.
        if ((context.line != 0 || context.column != 0) && !(context == problem)) append_position(s, context);
    }
    return Error{ErrorKind::Syntax, std::move(s), {}, {}, false};
}

// A core tag outside the four checked names, such as tag:yaml.org,2002:str, is Other; a tag
// starting with '!' is Local; no tag at all is None.
Tag tag_of(const yaml_char_t* tag) {
    if (tag == nullptr) return Tag::None;
    std::string_view t(reinterpret_cast<const char*>(tag));
    constexpr std::string_view core = "tag:yaml.org,2002:";
    if (t.starts_with(core)) {
        std::string_view name = t.substr(core.size());
        if (name == "int") return Tag::Int;
        if (name == "bool") return Tag::Bool;
        if (name == "null") return Tag::Null;
        if (name == "float") return Tag::Float;
        return Tag::Other;
    }
    return t.starts_with('!') ? Tag::Local : Tag::Other;
}

// Any style other than the four named ones maps to Plain.
Style style_of(yaml_scalar_style_t style) {
    switch (style) {
        case YAML_SINGLE_QUOTED_SCALAR_STYLE: return Style::SingleQuoted;
        case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return Style::DoubleQuoted;
        case YAML_LITERAL_SCALAR_STYLE: return Style::Literal;
        case YAML_FOLDED_SCALAR_STYLE: return Style::Folded;
        default: return Style::Plain;
    }
}

// Turns libyaml events into the Document's event list in one pass. It tracks anchors and open
// collections until the first document ends or an error stops it.
class Collector {
public:
    Collector(std::string_view text, Document& doc) : parser_(text), doc_(doc) {}

    // Each pass reads one event and dispatches it; every failure ends the collection by setting
    // doc_.error and returning.
    void run() {
        yaml_event_t ev;
        for (;;) {
            if (!parser_.next(ev)) {
                doc_.error = syntax_error(parser_.raw());
                return;
            }
            // Declared only after a successful parse, since a failed parse leaves no event to
            // free.
            EventGuard guard(ev);
            switch (ev.type) {
                case YAML_STREAM_START_EVENT:
                case YAML_DOCUMENT_START_EVENT:
                    continue;
                // The first document ends here; one more event is read to learn whether another
                // follows.
                case YAML_DOCUMENT_END_EVENT:
                    doc_.further = further_document();
                    return;
                case YAML_NO_EVENT:
                case YAML_STREAM_END_EVENT:
                    // A text without any document still yields one event: a Void at the stream
                    // end's position.
                    if (doc_.events.empty()) push(EventKind::Void, mark_of(ev.start_mark));
                    return;
                case YAML_ALIAS_EVENT:
                    if (!alias(ev)) return;
                    continue;
                case YAML_SCALAR_EVENT:
                    scalar(ev);
                    continue;
                case YAML_SEQUENCE_START_EVENT:
                    if (!start(EventKind::SequenceStart, ev, ev.data.sequence_start.anchor,
                               ev.data.sequence_start.tag))
                        return;
                    continue;
                case YAML_MAPPING_START_EVENT:
                    if (!start(EventKind::MappingStart, ev, ev.data.mapping_start.anchor,
                               ev.data.mapping_start.tag))
                        return;
                    continue;
                case YAML_SEQUENCE_END_EVENT:
                    end(EventKind::SequenceEnd, ev);
                    continue;
                case YAML_MAPPING_END_EVENT:
                    end(EventKind::MappingEnd, ev);
                    continue;
            }
        }
    }

private:
    // The returned reference stays valid while more events are appended, since EventList blocks
    // never move.
    Event& push(EventKind kind, Mark mark) {
        Event& e = doc_.events.emplace_back();
        e.kind = kind;
        e.mark = mark;
        return e;
    }

    // A name defined again applies to its new node from here on.
    void anchor(const yaml_char_t* name) {
        // Maps the name to the index the next pushed event will take, which is why callers record
        // the anchor before pushing. With 5 events collected, the anchored node lands at 5.
        if (name == nullptr) return;
        anchors_.insert_or_assign(std::string(reinterpret_cast<const char*>(name)), doc_.events.size());
    }

    bool alias(const yaml_event_t& ev) {
        // Only anchors seen earlier in the stream are in the table, so an alias before its anchor
        // is unknown.
        auto found = anchors_.find(std::string(reinterpret_cast<const char*>(ev.data.alias.anchor)));
        if (found == anchors_.end()) {
            doc_.error = Error::at(ErrorKind::UnknownAnchor, mark_of(ev.start_mark));
            return false;
        }
        // The alias event stores the index where its anchored node begins.
        push(EventKind::Alias, mark_of(ev.start_mark)).first = found->second;
        return true;
    }

    void scalar(const yaml_event_t& ev) {
        anchor(ev.data.scalar.anchor);
        Event& e = push(EventKind::Scalar, mark_of(ev.start_mark));
        e.style = style_of(ev.data.scalar.style);
        e.tag = tag_of(ev.data.scalar.tag);
        // The text is copied into the document's arena because the libyaml event, value buffer
        // included, is freed when the guard goes out of scope.
        std::string_view text =
            doc_.arena.copy({reinterpret_cast<const char*>(ev.data.scalar.value), ev.data.scalar.length});
        e.data = text.data();
        e.size = text.size();
        doc_.text_bytes += text.size();
    }

    bool start(EventKind kind, const yaml_event_t& ev, const yaml_char_t* name, const yaml_char_t* tag) {
        // The limit is checked before anything is recorded: with 1024 collections open, the next
        // start stops the document at its own mark.
        if (open_.size() >= max_collection_nesting) {
            doc_.error = Error::at(ErrorKind::RecursionLimit, mark_of(ev.start_mark));
            return false;
        }
        anchor(name);
        open_.push_back(doc_.events.size());
        Event& e = push(kind, mark_of(ev.start_mark));
        e.tag = tag_of(tag);
        // no_index marks the collection as unclosed until end() patches it.
        e.first = no_index;
        return true;
    }

    void end(EventKind kind, const yaml_event_t& ev) {
        // The parser pairs starts and ends; the stack is never empty here.
        if (!open_.empty()) {
            // The matching start learns the index the end event is about to take: a start at 3
            // whose end is pushed at 7 gets first = 7.
            doc_.events[open_.back()].first = doc_.events.size();
            open_.pop_back();
        }
        push(kind, mark_of(ev.start_mark));
    }

    // After the first document's end: is there any further document, be it
    // empty, well-formed or malformed? Only its first event is parsed.
    bool further_document() {
        yaml_event_t ev;
        // A parse error after the first document still counts as a further document.
        if (!parser_.next(ev)) return true;
        EventGuard guard(ev);
        // Only the stream's end means nothing followed; a document start, even of an empty
        // document, counts.
        return ev.type != YAML_STREAM_END_EVENT;
    }

    Parser parser_;
    Document& doc_;
    // Keyed by the input's anchor names under the seeded hash; a redefined name is overwritten.
    AnchorTable anchors_;
    std::vector<std::size_t> open_;  // indices of the unclosed collection starts
};

}  // namespace

void append_position(std::string& out, Mark mark) {
    if (mark.line == 0 && mark.column == 0) return;
    out += " at line ";
    out += std::to_string(mark.line + 1);
    out += " column ";
    out += std::to_string(mark.column + 1);
}

std::string Error::render() const {
    std::string s;
    switch (kind) {
        case ErrorKind::Message:
            if (placed && path != ".") {
                s = path;
                s += ": ";
            }
            s += text;
            if (placed) append_position(s, mark);
            return s;
        case ErrorKind::Syntax:
            // Already composed by syntax_error(), position included.
            return text;
        case ErrorKind::UnknownAnchor:
            s = unknown_anchor_text;
            append_position(s, mark);
            return s;
        case ErrorKind::RecursionLimit:
            s = recursion_limit_text;
            append_position(s, mark);
            return s;
        case ErrorKind::RepetitionLimit:
            return std::string(repetition_limit_text);
        case ErrorKind::MoreThanOneDocument:
            return std::string(more_than_one_document_text);
        case ErrorKind::EndOfStream:
            return std::string(end_of_stream_text);
    }
    return s;
}

Document collect_first_document(std::string_view text) {
    Document doc;
    // The collector, and with it the libyaml parser, is destroyed at the end of this statement,
    // before doc is returned.
    Collector(text, doc).run();
    return doc;
}

}  // namespace vantrel::formats::yaml
