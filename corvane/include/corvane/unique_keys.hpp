// Key/value lists that hold each key once, in the order keys first appear: a
// key put again replaces its value in place. A data group's records are
// built this way wherever they are read (configuration text, the readers,
// Python dicts).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

namespace detail {

// A seed drawn once per process, so that which keys collide in an index
// cannot be known in advance from the text.
std::uint64_t key_hash_seed() noexcept;

// The hash of a key for the index below: eight bytes at a time, each folded
// in with a wide multiply. Inline, where std::hash makes a call per key, and
// the records of a data group are many and short.
inline std::uint64_t key_hash(std::string_view key, std::uint64_t seed) noexcept {
    auto mix = [](std::uint64_t x) {
        const unsigned __int128 m = static_cast<unsigned __int128>(x) * 0x9FB21C651E98DF25u;
        return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
    };
    auto load = [](const char* p, auto word) {
        std::memcpy(&word, p, sizeof word);
        return word;
    };
    std::uint64_t h = seed ^ key.size();
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n > 8; p += 8, n -= 8) h = mix(h ^ load(p, std::uint64_t{}));
    // The last one to eight bytes: one word that may overlap the one before.
    std::uint64_t word = 0;
    if (key.size() >= 8) {
        word = load(p + n - 8, std::uint64_t{});
    } else if (n >= 4) {
        word = load(p, std::uint32_t{}) | std::uint64_t{load(p + n - 4, std::uint32_t{})} << 32;
    } else if (n != 0) {
        word = std::uint64_t{static_cast<unsigned char>(p[0])} | std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
               std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
    }
    return mix(mix(h ^ word));
}

// key_hash under this process's seed, for every index of keys that the
// input chooses (here, the data groups' records, the readers' tables and
// anchors): with a hash known in advance, keys made to collide would make
// each insert scan all the keys before it.
struct SeededKeyHash {
    std::uint64_t seed = key_hash_seed();
    std::size_t operator()(std::string_view key) const noexcept {
        return static_cast<std::size_t>(key_hash(key, seed));
    }
};

}  // namespace detail

// Fills `list` (emptied first) by put(). Short lists are searched directly;
// longer ones through an open-addressing index of positions, at most half
// full, so that many keys still take linear time.
template <class Pair>
class UniqueKeyList {
public:
    // `expected`, the number of puts to come when known, sizes the list and
    // the index once.
    explicit UniqueKeyList(std::vector<Pair>& list, std::size_t expected = 0) : list_(list), expected_(expected) {
        list_.clear();
        list_.reserve(expected);
        // Lists that will outgrow the direct search start with the index.
        if (expected > linear_limit) rebuild_index(expected);
    }

    template <class K, class V>
    void put(K&& key, V&& value) {
        const std::string_view k(key);
        if (index_.empty()) {
            for (Pair& e : list_) {
                if (std::string_view(e.first) == k) {
                    e.second = std::forward<V>(value);
                    return;
                }
            }
            list_.emplace_back(std::forward<K>(key), std::forward<V>(value));
            if (list_.size() > linear_limit) rebuild_index(std::max(expected_, list_.size()));
            return;
        }
        const std::size_t slot = find_slot(k);
        if (index_[slot] != empty) {
            list_[index_[slot]].second = std::forward<V>(value);
            return;
        }
        list_.emplace_back(std::forward<K>(key), std::forward<V>(value));
        index_[slot] = list_.size() - 1;
        if (2 * list_.size() > index_.size()) rebuild_index(list_.size());
    }

private:
    static constexpr std::size_t linear_limit = 16;
    static constexpr std::size_t empty = static_cast<std::size_t>(-1);

    // The slot that holds `key`, or the empty slot where it would go.
    std::size_t find_slot(std::string_view key) const noexcept {
        const std::size_t mask = index_.size() - 1;
        std::size_t i = hash_(key) & mask;
        while (index_[i] != empty && std::string_view(list_[index_[i]].first) != key) i = (i + 1) & mask;
        return i;
    }

    // An index for at least `count` keys, holding every key so far.
    void rebuild_index(std::size_t count) {
        std::size_t slots = 32;
        while (slots < 2 * count) slots *= 2;
        std::vector<std::size_t> fresh(slots, empty);
        index_.swap(fresh);
        for (std::size_t pos = 0; pos < list_.size(); ++pos)
            index_[find_slot(std::string_view(list_[pos].first))] = pos;
    }

    std::vector<Pair>& list_;
    std::size_t expected_;
    detail::SeededKeyHash hash_;
    std::vector<std::size_t> index_;  // positions in list_; `empty` where none
};

}  // namespace corvane
