// The call stack of message errors. glibc names a frame by the symbols that
// its object exports, and the module exports its entry alone; so the frames
// in the module are named from the full symbol table of the module's file
// (the install keeps it), demangled. Frames elsewhere keep glibc's text.
// Cold: runs only when VANTREL_BACKTRACE asks for it.
#include "python/backtrace.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "python/binding.hpp"

namespace vantrel::py::detail {

namespace {

using Ehdr = ElfW(Ehdr);
using Shdr = ElfW(Shdr);
using Sym = ElfW(Sym);

// A file mapped read-only while the object lives; empty when it cannot be.
class MappedFile {
public:
    explicit MappedFile(const char* path) noexcept {
        const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<const char*>(p);
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        close(fd);
    }
    ~MappedFile() {
        if (data_) munmap(const_cast<char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // `count` objects of type T at `offset`; nullptr unless they lie in the
    // file, aligned.
    template <class T>
    const T* at(std::uint64_t offset, std::uint64_t count) const noexcept {
        if (!data_ || offset > size_ || offset % alignof(T) != 0 || count > (size_ - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(data_ + offset);
    }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// The function symbols of an ELF file's full symbol table (not the dynamic
// one); none when the file was stripped.
class FunctionSymbols {
public:
    explicit FunctionSymbols(const MappedFile& file) noexcept {
        const auto* header = file.at<Ehdr>(0, 1);
        if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_shentsize != sizeof(Shdr))
            return;
        const auto* sections = file.at<Shdr>(header->e_shoff, header->e_shnum);
        if (!sections) return;
        for (unsigned i = 0; i < header->e_shnum; ++i) {
            const Shdr& table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_entsize != sizeof(Sym) || table.sh_link >= header->e_shnum)
                continue;
            const Shdr& strings = sections[table.sh_link];
            symbols_ = file.at<Sym>(table.sh_offset, table.sh_size / sizeof(Sym));
            names_ = file.at<char>(strings.sh_offset, strings.sh_size);
            if (symbols_ && names_) {
                count_ = table.sh_size / sizeof(Sym);
                names_size_ = strings.sh_size;
            }
            return;
        }
    }

    // The function that holds the address `vaddr` of the file: its mangled
    // name and its start; false when no symbol holds it.
    bool find(std::uint64_t vaddr, std::string_view& name, std::uint64_t& start) const noexcept {
        for (std::uint64_t k = 0; k < count_; ++k) {
            const Sym& s = symbols_[k];
            if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || s.st_shndx == SHN_UNDEF || vaddr < s.st_value ||
                vaddr - s.st_value >= s.st_size || s.st_name >= names_size_)
                continue;
            name = std::string_view(names_ + s.st_name, strnlen(names_ + s.st_name, names_size_ - s.st_name));
            start = s.st_value;
            return true;
        }
        return false;
    }

private:
    const Sym* symbols_ = nullptr;
    std::uint64_t count_ = 0;
    const char* names_ = nullptr;
    std::uint64_t names_size_ = 0;
};

std::string demangled(std::string_view mangled) {
    std::string name(mangled);
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && plain) name = plain.get();
    return name;
}

// Where the module is loaded: the object that holds this function.
link_map* own_object(Dl_info& info) noexcept {
    link_map* map = nullptr;
    void* self = reinterpret_cast<void*>(&append_backtrace);
    return dladdr1(self, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 ? map : nullptr;
}

}  // namespace

void append_backtrace(std::string& message) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    const std::unique_ptr<char*, decltype(&std::free)> texts(backtrace_symbols(frames, n), &std::free);
    Dl_info own{};
    const link_map* own_map = own_object(own);
    const MappedFile file(own_map ? own.dli_fname : nullptr);
    const FunctionSymbols symbols(file);
    message += "\n\nStack backtrace:";
    for (int i = 0; i < n; ++i) {
        message += "\n  " + std::to_string(i) + ": ";
        Dl_info info{};
        link_map* map = nullptr;
        std::string_view name;
        std::uint64_t start = 0;
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        // A frame's address is where its call returns to; the call itself
        // is the byte before, which a call that never returns may leave as
        // the last of its function.
        if (own_map && dladdr1(frames[i], &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
            map == own_map && symbols.find(address - map->l_addr - 1, name, start)) {
            char offset[2 * sizeof(std::uint64_t)];
            const auto end = std::to_chars(offset, offset + sizeof offset, address - map->l_addr - start, 16).ptr;
            message.append(own.dli_fname).append("(").append(demangled(name)).append("+0x");
            message.append(offset, end).append(") [").append(hex_address(frames[i])).append("]");
        } else {
            message += texts ? std::string(texts.get()[i]) : hex_address(frames[i]);
        }
    }
}

}  // namespace vantrel::py::detail
