// The arena's blocks (arena.hpp).
#include "records/arena.hpp"

#include <cstring>
#include <utility>

namespace vantrel {

// A block's header; its storage follows, at the default alignment.
struct alignas(std::max_align_t) Arena::Block {
    Block* prev;
    std::size_t size;  // bytes of storage after this header
};

namespace {
// Blocks double from the first size up to the largest: a small arena takes
// little, a large one few allocations. The largest stays small enough to be
// carved from memory the heap already holds; larger blocks tend to come from
// the top of the heap, which the allocator gives back to the system as soon
// as the arena is released, so that the next one pays page faults for all of
// its storage again.
constexpr std::size_t first_block = 4 * 1024;
constexpr std::size_t largest_block = 64 * 1024;
}  // namespace

Arena::Arena(Arena&& other) noexcept
    : blocks_(std::exchange(other.blocks_, nullptr)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      next_block_size_(std::exchange(other.next_block_size_, 0)) {}

Arena& Arena::operator=(Arena&& other) noexcept {
    if (this != &other) {
        release();
        blocks_ = std::exchange(other.blocks_, nullptr);
        next_ = std::exchange(other.next_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        next_block_size_ = std::exchange(other.next_block_size_, 0);
    }
    return *this;
}

Arena::~Arena() { release(); }

void Arena::release() noexcept {
    while (blocks_) {
        Block* prev = blocks_->prev;
        ::operator delete(blocks_);
        blocks_ = prev;
    }
    next_ = end_ = nullptr;
}

void* Arena::allocate_in_new_block(std::size_t size) {
    if (next_block_size_ == 0) next_block_size_ = first_block;
    if (size > next_block_size_ / 4) {
        // A large piece (a big table's index, a long text) gets a block of
        // its own, behind the one being filled.
        auto* b = static_cast<Block*>(::operator new(sizeof(Block) + size));
        b->size = size;
        if (blocks_) {
            b->prev = blocks_->prev;
            blocks_->prev = b;
        } else {
            b->prev = nullptr;
            blocks_ = b;
        }
        return b + 1;
    }
    auto* b = static_cast<Block*>(::operator new(sizeof(Block) + next_block_size_));
    b->size = next_block_size_;
    b->prev = blocks_;
    blocks_ = b;
    next_ = reinterpret_cast<char*>(b + 1);
    end_ = next_ + b->size;
    if (next_block_size_ < largest_block) next_block_size_ *= 2;
    char* p = next_;
    next_ += size;
    return p;
}

std::string_view Arena::copy(std::string_view s) {
    if (s.empty()) return {};
    auto* p = static_cast<char*>(allocate(s.size(), 1));
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
}

}  // namespace vantrel
