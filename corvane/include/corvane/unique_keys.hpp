// Key/value lists that hold each key once, in the order keys first appear: a
// key put again replaces its value in place. A data group's records are
// built this way wherever they are read (configuration text, the readers,
// Python dicts).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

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
        const std::size_t hash = std::hash<std::string_view>{}(key);
        std::size_t i = hash & mask;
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
    std::vector<std::size_t> index_;  // positions in list_; `empty` where none
};

}  // namespace corvane
