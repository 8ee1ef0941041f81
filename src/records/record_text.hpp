// The text of a record field, and the store from which the texts of a whole
// configuration (read from configuration text or TOML) borrow their bytes.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "records/arena.hpp"

namespace vantrel {

class LTM;

// A text that owns its bytes, the way std::string does (short texts inline,
// longer ones in an allocation of their own), or that borrows them from a
// TextStore. Only a store makes borrowed texts. A copy always owns its bytes,
// so no copy depends on a store; a move takes over what it is given, which
// keeps a configuration's texts borrowed while its lists are built and handed
// to the LTM that owns the store. An LTM hands its lists out only as const
// references, so nothing moves a text out of them.
class Text {
public:
    // Texts up to this length keep their bytes inline.
    static constexpr std::size_t kInline = 16;

    Text() noexcept : data_(local_), size_(0), local_{} {}
    Text(const char* s) : Text(std::string_view(s)) {}  // NOLINT: implicit, as std::string is
    Text(const std::string& s) : Text(std::string_view(s)) {}  // NOLINT
    explicit Text(std::string_view s) { init_owned(s); }

    Text(const Text& o) { init_owned(o.view()); }
    Text(Text&& o) noexcept { take(o); }
    Text& operator=(const Text& o) {
        if (this != &o) assign(o.view());
        return *this;
    }
    Text& operator=(Text&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    Text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    Text& operator=(const char* s) { return *this = std::string_view(s); }
    Text& operator=(const std::string& s) { return *this = std::string_view(s); }
    ~Text() { release(); }

    // Replaces the bytes with a copy of `s`, which may lie inside this text.
    void assign(std::string_view s) {
        if (s.size() <= kInline) {
            // Through a buffer: `s` may be this text's own inline bytes.
            // An empty view may carry a null pointer, which memcpy may not see.
            char buf[kInline];
            if (!s.empty()) std::memcpy(buf, s.data(), s.size());
            release();
            init_local(std::string_view(buf, s.size()));
            return;
        }
        Text copy(s);
        *this = std::move(copy);
    }

    const char* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::string_view view() const noexcept { return {data_, size_}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit on purpose
    std::string str() const { return std::string(view()); }
    const char* begin() const noexcept { return data_; }
    const char* end() const noexcept { return data_ + size_; }
    char operator[](std::size_t i) const noexcept { return data_[i]; }

    // Whether the bytes live elsewhere (for tests of the store).
    bool is_borrowed() const noexcept { return data_ != local_ && capacity_ == 0; }

    friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const Text& a, const char* b) noexcept { return a.view() == std::string_view(b); }
    friend bool operator==(const Text& a, const std::string& b) noexcept { return a.view() == std::string_view(b); }
    friend auto operator<=>(const Text& a, const Text& b) noexcept { return a.view() <=> b.view(); }

    // Lets GoogleTest show texts in its messages.
    friend void PrintTo(const Text& t, std::ostream* os);

    friend std::string operator+(std::string a, const Text& b) { return std::move(a.append(b.view())); }
    friend std::string operator+(const char* a, const Text& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const Text& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const Text& a, const char* b) { return a.str().append(b); }

private:
    friend class TextStore;

    // A text over bytes that outlive it: a store's.
    static Text borrowed(std::string_view s) noexcept {
        Text t;
        if (s.size() <= kInline) {
            t.init_local(s);
        } else {
            t.data_ = s.data();
            t.size_ = s.size();
            t.capacity_ = 0;
        }
        return t;
    }

    // All inline bytes are set, so that a move may copy them in one piece.
    // Short copies are done in fixed-size pieces (two that may overlap),
    // which need no library call.
    void init_local(std::string_view s) noexcept {
        data_ = local_;
        size_ = s.size();
        std::memset(local_, 0, kInline);
        const char* p = s.data();
        const std::size_t n = s.size();
        if (n >= 8) {
            copy_piece<8>(p, 0);
            copy_piece<8>(p, n - 8);
        } else if (n >= 4) {
            copy_piece<4>(p, 0);
            copy_piece<4>(p, n - 4);
        } else if (n > 0) {
            local_[0] = p[0];
            local_[n / 2] = p[n / 2];
            local_[n - 1] = p[n - 1];
        }
    }

    template <std::size_t N>
    void copy_piece(const char* p, std::size_t at) noexcept {
        char piece[N];
        std::memcpy(piece, p + at, N);
        std::memcpy(local_ + at, piece, N);
    }

    void init_owned(std::string_view s) {
        if (s.size() <= kInline) {
            init_local(s);
            return;
        }
        char* p = static_cast<char*>(::operator new(s.size()));
        std::memcpy(p, s.data(), s.size());
        data_ = p;
        size_ = s.size();
        capacity_ = s.size();
    }

    // Leaves `o` empty and inline.
    void take(Text& o) noexcept {
        if (o.data_ == o.local_) {
            data_ = local_;
            std::memcpy(local_, o.local_, kInline);
        } else {
            data_ = o.data_;
            capacity_ = o.capacity_;
        }
        size_ = o.size_;
        o.init_local({});
    }

    // Frees an own allocation; the text is left unusable until set again.
    void release() noexcept {
        if (data_ != local_ && capacity_ != 0) ::operator delete(const_cast<char*>(data_));
    }

    // Inline texts point at local_; owned allocations have a capacity, and
    // borrowed bytes have none.
    const char* data_;
    std::size_t size_;
    union {
        std::size_t capacity_;
        char local_[kInline];
    };
};

// The bytes the borrowed texts of one configuration's records point into:
// blocks that never move, so the store may be moved with its records. Only
// an LTM moves its store, together with its lists; no one else can take a
// store away from the texts that borrow from it. A copy of the records owns
// its texts, so a copied store starts empty; stores never make two
// configurations differ.
class TextStore {
public:
    TextStore() noexcept = default;
    TextStore(const TextStore&) noexcept {}
    TextStore& operator=(const TextStore&) noexcept { return *this; }
    ~TextStore() = default;

    bool operator==(const TextStore&) const noexcept { return true; }

    // A text over a copy of `s` kept in the store; short texts stay inline.
    Text keep(std::string_view s) {
        if (s.size() <= Text::kInline) return Text::borrowed(s);
        return Text::borrowed(arena_.copy(s));
    }

private:
    friend class LTM;
    TextStore(TextStore&&) noexcept = default;
    TextStore& operator=(TextStore&&) noexcept = default;

    Arena arena_;
};

// A text over a copy of `s`: borrowed from `store` when there is one, else
// owning its bytes.
inline Text keep_or_copy(TextStore* store, std::string_view s) { return store ? store->keep(s) : Text(s); }

}  // namespace vantrel
