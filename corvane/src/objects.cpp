// Pieces the object parsers share: key/value blocks read by key, word-list
// properties and the skip alternatives of an object body.
#include "objects.hpp"

namespace corvane::detail {

bool two_key_block(Ctx& c, Sv& s, Sv keyword, Sv key1, Sv& value1, Sv key2, Sv& value2) {
    Sv t = skip_ws(c, s);
    // Copies seeded with the caller's values collect the keys, so a block that fails after
    // matching a key leaves value1, value2 and s as they were.
    Sv found1 = value1;
    Sv found2 = value2;
    auto each = [&](Sv key, Sv value) {
        if (key == key1) {
            found1 = value;
        } else if (key == key2) {
            found2 = value;
        }
    };
    if (!key_value_block_each(c, t, keyword, each)) return false;
    value1 = found1;
    value2 = found2;
    s = t;
    return true;
}

bool word_list_property(Ctx& c, Sv& s, Sv keyword, std::vector<Sv>& out) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, keyword)) return false;
    if (!replace_by_appending(c, out, Chain::Words, [&](std::vector<Sv>& words) { return word_list_block(c, t, &words); })) {
        return false;
    }
    // The keyword was taken from t, not s, so a failing word list leaves s before the keyword as
    // well.
    s = skip_ws(c, t);
    return true;
}

bool skip_property(Ctx& c, Sv& s, bool word_lists) {
    // Each alternative starts from the same s. When ordinary(c) is false after a failure, that
    // failure is returned without trying the rest.
    if (skip_block(c, s, nullptr, nullptr)) return true;
    if (!ordinary(c)) return false;
    if (word_lists) {
        if (word_list_block(c, s, nullptr)) return true;
        if (!ordinary(c)) return false;
    }
    return skip_line(c, s);
}

}  // namespace corvane::detail
