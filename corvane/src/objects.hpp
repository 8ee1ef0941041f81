// The object parsers with a context, for the whole-configuration parser, and
// the pieces they share (objects.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "corvane/data_group.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/virtual.hpp"
#include "detail.hpp"

namespace corvane::detail {

bool parse_virtual(Ctx& c, Sv& s, Virtual& v);
bool parse_pool(Ctx& c, Sv& s, Pool& p);
bool parse_snat_pool(Ctx& c, Sv& s, SnatPool& p);
bool parse_data_group(Ctx& c, Sv& s, DataGroup& d);
bool parse_partition(Ctx& c, Sv& s, Partition& p);

// How a block header reads after its keyword phrase. The object kinds differ
// here, and users see the differences.
struct HeaderForm {
    bool space_required = false;      // "MultiSpace" when no white space follows the keyword
    bool name_stops_at_open = false;  // else a "{" touching the name belongs to it
    bool streaming = false;           // the keyword and "{" ask for more input at the end of the text
};

// NAME (a run without blank, tab, CR and LF, and without "{" where `form`
// says so; "IsNot" when empty), ws, "{". The name is written on success.
template <HeaderForm form>
[[gnu::always_inline]] inline bool name_open(Ctx& c, Sv& s, Sv& name) {
    std::size_t n = run_until < form.name_stops_at_open ? kWs | kOpen : kWs > (c, s);
    if (n == 0) return fail(c, s, ErrorKind::IsNot);
    Sv t = skip_ws(c, after(s, n));
    if (!(form.streaming ? tag_streaming(c, t, "{") : tag(c, t, "{"))) return false;
    name = head(s, n);
    s = t;
    return true;
}

// ws, the keyword phrase, white space as `form` says, then name_open. Nothing
// after the "{" is consumed. Inline with the form as a template argument:
// headers are on the hot path, and each compiles to straight code.
template <HeaderForm form>
inline bool block_header(Ctx& c, Sv& s, Sv keyword, Sv& name) {
    Sv t = skip_ws(c, s);
    if (!(form.streaming ? tag_streaming(c, t, keyword) : tag(c, t, keyword))) return false;
    if constexpr (form.space_required) {
        if (!space1(c, t)) return false;
    } else {
        t = skip_ws(c, t);
    }
    if (!name_open<form>(c, t, name)) return false;
    s = t;
    return true;
}

// The header of an entry inside a block (a profile, a persistence, a pool
// member): ws, then name_open.
inline bool entry_header(Ctx& c, Sv& s, Sv& name) {
    Sv t = skip_ws(c, s);
    if (!name_open<HeaderForm{}>(c, t, name)) return false;
    s = t;
    return true;
}

// ws, then key_value_block with `keyword`, of which two keys are read: the
// last pair with `key1` sets `value1` and the last with `key2` sets `value2`
// (they keep what they hold when there is none); other pairs are dropped.
// Nothing is set when the block does not read.
bool two_key_block(Ctx& c, Sv& s, Sv keyword, Sv key1, Sv& value1, Sv key2, Sv& value2);

// ws, the keyword, word_list_block, ws. On success `out` is replaced by the
// words.
bool word_list_property(Ctx& c, Sv& s, Sv keyword, std::vector<Sv>& out);

// The skip alternatives of an object body: skip_block, then (virtual servers
// only) a bare word list, then skip_line.
bool skip_property(Ctx& c, Sv& s, bool word_lists);

// One property of an object body. `known` (shape bool(Sv&)) is given the text
// after the leading white space, never empty, and tries the keywords that can
// begin there in their order of trial; when none reads, the skip alternatives
// do. Keyword alternatives give only ordinary errors, so the error that
// stands is the last skip alternative's, as when every keyword is tried. The
// skip alternatives begin with optional white space too: they start after it.
template <class Known>
bool body_property(Ctx& c, Sv& s, bool word_lists, Known&& known) {
    Sv t = skip_ws(c, s);
    if (!(!t.empty() && known(t)) && !skip_property(c, t, word_lists)) return false;
    s = t;
    return true;
}

// The properties of a block body, each read by `item` (shape bool(Sv&)),
// one or more or zero or more, then tag_padded "}".
template <class Item>
bool block_body(Ctx& c, Sv& s, Chain chain, bool one_or_more, Item&& item) {
    Sv t = s;
    ChainRun run(c, chain);
    if (!repeat(c, t, &run, one_or_more, item) || !run.finish(t, [&](Sv& u) { return tag_padded(c, u, "}"); }))
        return false;
    s = t;
    return true;
}

// Replaces `out` by what `read` (shape bool(std::vector<T>&)) appends to it,
// a list of `kind`, when it succeeds; on failure `out` is left as it was. The
// new entries go behind what `out` holds, so that a list kept from object to
// object is not allocated anew.
template <class T, class Read>
bool replace_by_appending(Ctx& c, std::vector<T>& out, Chain kind, Read&& read) {
    const auto kept = static_cast<std::ptrdiff_t>(out.size());
    if (!read(out)) {
        work::detail::add_global(work::Global::Values, out.size() - static_cast<std::size_t>(kept));
        out.erase(out.begin() + kept, out.end());
        return false;
    }
    work::detail::add_global(work::Global::Values, out.size());
    out.erase(out.begin(), out.begin() + kept);
    c.replaced(&out, kind);
    return true;
}

// keyword_open with `keyword` and "{", zero or more entries read by `entry`
// (shape bool(Sv&, T&), given a T with its defaults), tag_padded "}". On
// success `out` is replaced by the entries in text order.
template <class T, class Entry>
bool entry_block(Ctx& c, Sv& s, Sv keyword, Chain chain, std::vector<T>& out, Entry&& entry) {
    Sv t = s;
    if (!keyword_open(c, t, keyword, "{")) return false;
    const bool read = replace_by_appending(c, out, chain, [&](std::vector<T>& list) {
        ListValues<T> values(c, &list, chain, t);
        const bool body = block_body(c, t, chain, false, [&](Sv& u) {
            if (!values.keeps() || !c.keep_value(u, sizeof(T))) {
                T dropped{};
                return entry(u, dropped);
            }
            // Read in place, into a fresh entry that is dropped when it fails.
            if (entry(u, values.emplace_back())) return true;
            values.pop_back();
            return false;
        });
        if (body) values.done(t);
        return body;
    });
    if (!read) return false;
    s = t;
    return true;
}

// An object's paths are trimmed of white space once the object reads, not
// as each is read: a path that many attempts read would cost its length
// each time.
inline void trim_path(LtmPath& path) noexcept {
    work::detail::add_global(work::Global::ObjectValues, 1);
    // Most paths begin and end with a visible ASCII character: nothing to
    // trim (LtmPath::make tests the same first).
    auto visible_ascii = [](char ch) { return static_cast<unsigned char>(ch) - 0x21u < 0x5Fu; };
    const Sv text = path.text;
    if (!text.empty() && visible_ascii(text.front()) && visible_ascii(text.back())) return;
    path = LtmPath::make(text);
}

// Gives `value` its defaults, but keeps the storage of its lists (emptied)
// for the next object. Made anew in place: assigning a fresh record would
// test every optional field on the way.
template <class T, class... Lists>
void reset_keeping_lists(T& value, Lists T::*... lists) noexcept {
    work::detail::add_global(work::Global::Values, (1 + ... + (value.*lists).size()));
    auto kept = std::make_tuple(std::move(value.*lists)...);
    std::destroy_at(&value);
    ::new (static_cast<void*>(&value)) T;
    std::apply([&](auto&... l) { ((l.clear(), value.*lists = std::move(l)), ...); }, kept);
}

}  // namespace corvane::detail
