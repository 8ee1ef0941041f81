// The buffer the JSON, YAML and TOML writers append to. Its storage comes from
// the caller through a Storage, so that the Python layer can lend the memory
// of the result str itself and the text is written once, where it stays.
// Appends are inline pointer bumps; only growth goes through the storage.
// The buffer also notes whether any byte >= 0x80 went in, so that pure ASCII
// output needs no decoding pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace vantrel::formats {

class TextBuffer {
public:
    // Where the bytes live. grow() returns storage for at least `want` bytes
    // whose first `used` bytes are the text so far (moved there if need be)
    // and sets `capacity` to its size; it throws std::bad_alloc when there is
    // no memory.
    class Storage {
    public:
        virtual char* grow(std::size_t used, std::size_t want, std::size_t& capacity) = 0;

    protected:
        ~Storage() = default;
    };

    explicit TextBuffer(Storage& storage) noexcept : storage_(storage) {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    std::size_t size() const noexcept { return static_cast<std::size_t>(cur_ - begin_); }
    // Whether a byte >= 0x80 was written (or noted by a caller that wrote it).
    bool non_ascii() const noexcept { return (high_ & 0x80) != 0; }

    // Room for `n` more bytes at cursor().
    void reserve(std::size_t n) {
        if (n > static_cast<std::size_t>(end_ - cur_)) grow(n);
    }
    char* cursor() noexcept { return cur_; }
    // Ends a direct write at cursor(): `p` is past its last byte, within the
    // room reserved. The caller notes any byte >= 0x80 it wrote.
    void commit(char* p) noexcept { cur_ = p; }
    void note_bytes(unsigned bits) noexcept { high_ |= bits; }

    void put(char c) {
        reserve(1);
        *cur_++ = c;
    }
    void put(std::size_t count, char c) {
        reserve(count);
        std::memset(cur_, c, count);
        cur_ += count;
    }
    // Text known to be ASCII: keys, punctuation, digits, literals.
    void put_ascii(std::string_view s) {
        reserve(s.size());
        std::memcpy(cur_, s.data(), s.size());
        cur_ += s.size();
    }
    // Any text: its bytes are looked at for one >= 0x80.
    void put_text(std::string_view s) {
        reserve(s.size());
        unsigned bits = 0;
        for (char c : s) bits |= static_cast<unsigned char>(c);
        high_ |= bits;
        std::memcpy(cur_, s.data(), s.size());
        cur_ += s.size();
    }

private:
    [[gnu::noinline]] void grow(std::size_t n) {
        const std::size_t used = size();
        const std::size_t capacity = static_cast<std::size_t>(end_ - begin_);
        if (n > kMaxSize - used) throw std::bad_alloc();
        std::size_t want = used + n;
        // Doubling keeps the number of moves logarithmic in the final size.
        const std::size_t doubled = capacity < kMaxSize / 2 ? 2 * capacity : kMaxSize;
        if (want < doubled) want = doubled;
        if (want < kFirstCapacity) want = kFirstCapacity;
        std::size_t got = 0;
        begin_ = storage_.grow(used, want, got);
        cur_ = begin_ + used;
        end_ = begin_ + got;
    }

    static constexpr std::size_t kFirstCapacity = 256;
    static constexpr std::size_t kMaxSize = static_cast<std::size_t>(PTRDIFF_MAX) / 2;

    // Until the first growth the buffer is empty but not null, so that a copy
    // of zero bytes never sees a null pointer.
    inline static char no_bytes_[1] = {};

    Storage& storage_;
    char* begin_ = no_bytes_;
    char* cur_ = no_bytes_;
    char* end_ = no_bytes_;
    unsigned high_ = 0;  // every written text byte ORed together
};

// Storage in a std::string, after the bytes it already holds; finish() cuts
// the string to what was written. For tests and tools that want a string.
class StringStorage final : public TextBuffer::Storage {
public:
    explicit StringStorage(std::string& s) noexcept : s_(s), base_(s.size()) {}
    char* grow(std::size_t, std::size_t want, std::size_t& capacity) override {
        s_.resize(base_ + want);  // keeps the text so far
        capacity = want;
        return s_.data() + base_;
    }
    void finish(const TextBuffer& b) { s_.resize(base_ + b.size()); }

private:
    std::string& s_;
    std::size_t base_;
};

// Runs write(buffer) with the buffer's text appended to `out`.
template <class F>
void write_to_string(std::string& out, F&& write) {
    StringStorage storage(out);
    TextBuffer buffer(storage);
    try {
        write(buffer);
    } catch (...) {
        storage.finish(buffer);
        throw;
    }
    storage.finish(buffer);
}

}  // namespace vantrel::formats
