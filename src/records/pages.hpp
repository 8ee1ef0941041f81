// Handing memory back to the system before it is freed: for a list that is
// read once, from front to back, into a list that replaces it, so that the
// two are not both held whole at the end.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace vantrel {

// Hands the whole pages inside [begin, end) back to the system. The memory
// stays allocated to its owner and reads as zeros from then on, so it may
// hold no byte that anything still needs. Returns where the next range
// should begin: the first byte not handed back. (A no-op where the system
// has no such call.)
const char* discard_pages(const char* begin, const char* end) noexcept;

// Follows a list of trivially destructible elements being read in order,
// and hands back the pages of those already read, a stretch at a time. With
// `Emptied`, the elements may own storage: the caller empties each before it
// is read here, into a value whose bytes are all zeros (which it tests), so
// that the element left after its pages go is the same empty value.
template <class T, bool Emptied = false>
class ReadPages {
    static_assert(Emptied || std::is_trivially_destructible_v<T>,
                  "the elements' bytes are zeroed before the list is freed");

public:
    explicit ReadPages(const std::vector<T>& list) noexcept
        : first_(reinterpret_cast<const char*>(list.data())), next_(first_), due_(due()) {}

    // Elements [0, read) are read and will not be looked at again. A test
    // for each element; a stretch is handed back once it is read whole.
    void read(std::size_t read) noexcept {
        if (read < due_) return;
        next_ = discard_pages(next_, first_ + read * sizeof(T));
        due_ = due();
    }

private:
    static constexpr std::size_t kStretch = 1 << 18;
    // The fewest elements read whose end lies kStretch bytes or more past
    // next_.
    std::size_t due() const noexcept {
        return (static_cast<std::size_t>(next_ - first_) + kStretch + sizeof(T) - 1) / sizeof(T);
    }
    const char* first_;
    const char* next_;
    std::size_t due_;
};

}  // namespace vantrel
