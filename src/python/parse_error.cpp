// A constructor's parse error raised as RuntimeError. Its text quotes the
// rest of the input, with escapes that make it up to six times as long as
// that rest, so it is written straight into the Python str, a piece of the
// input at a time: the text is never held twice, as a C++ string and as its
// decoded copy.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "python/parse_entry.hpp"

namespace vantrel::py {

namespace {

// The input is quoted this many bytes at a time, or a few more.
constexpr std::size_t kPiece = std::size_t{1} << 16;

// Whether a UTF-8 sequence that the quoting would read whole starts before
// `at` and ends after it (a sequence is at most 4 bytes long).
bool straddled(std::string_view s, std::size_t at) {
    for (std::size_t q = at > 3 ? at - 3 : 0; q < at; ++q) {
        std::size_t length = 0;
        (void)corvane::decode_utf8(s.substr(q), length);
        if (q + length > at) return true;
    }
    return false;
}

// The pieces of the error text in order: the part before the input (up to
// its opening quote), the input quoted a piece at a time (without the quotes
// that write_quoted puts around each piece), and the part after it. No
// sequence is cut between two pieces, so each reads as it does in the whole.
template <class F>
void for_each_piece(std::string_view before, std::string_view input, std::string_view after, std::string& buffer,
                    F&& emit) {
    emit(before);
    for (std::size_t begin = 0; begin < input.size();) {
        std::size_t end = std::min(input.size(), begin + kPiece);
        while (end < input.size() && straddled(input, end)) ++end;
        buffer.clear();
        corvane::write_quoted(buffer, input.substr(begin, end - begin));
        emit(std::string_view(buffer).substr(1, buffer.size() - 2));
        begin = end;
    }
    emit(after);
}

// Each code point of `utf8`, which the quoting wrote well formed.
template <class F>
void for_each_code_point(std::string_view utf8, F&& f) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            f(static_cast<Py_UCS4>(b));
            ++i;
            continue;
        }
        std::size_t length = 0;
        f(static_cast<Py_UCS4>(corvane::decode_utf8(utf8.substr(i), length)));
        i += length;
    }
}

[[noreturn, gnu::noinline, gnu::cold]] void raise_quoted_error(const corvane::ParseError& error) {
    // The text form with an empty input, split between its two quotes.
    corvane::ParseError empty = error;
    empty.input = {};
    const std::string frame = corvane::format_parse_error(empty);
    const std::size_t quotes = frame.find("\"\"");
    const std::string_view before = std::string_view(frame).substr(0, quotes + 1);
    const std::string_view after = std::string_view(frame).substr(quotes + 1);

    std::string buffer;
    Py_ssize_t length = 0;
    Py_UCS4 widest = 0;
    for_each_piece(before, error.input, after, buffer, [&](std::string_view piece) {
        for_each_code_point(piece, [&](Py_UCS4 c) {
            ++length;
            widest = std::max(widest, c);
        });
    });
    Ref text = Ref::checked(PyUnicode_New(length, widest));
    const int kind = PyUnicode_KIND(text.get());
    void* data = PyUnicode_DATA(text.get());
    Py_ssize_t at = 0;
    for_each_piece(before, error.input, after, buffer, [&](std::string_view piece) {
        for_each_code_point(piece, [&](Py_UCS4 c) { PyUnicode_WRITE(kind, data, at++, c); });
    });
    PyErr_SetObject(PyExc_RuntimeError, text.get());
    throw ErrorAlreadySet{};
}

}  // namespace

void throw_parse_error(const corvane::ParseError& error) {
    // A text that is to carry the call stack goes the way of every message
    // error; "Parsing requires ..." quotes nothing.
    if (error.outcome == corvane::ErrorOutcome::Incomplete || detail::backtraces_enabled()) {
        throw_message(corvane::format_parse_error(error));
    }
    raise_quoted_error(error);
}

}  // namespace vantrel::py
