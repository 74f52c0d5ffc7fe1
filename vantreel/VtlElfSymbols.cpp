/*
 * Names the function that covers a code address by parsing a 64-bit ELF file. elfFunctionName gets
 * the file's table from table_of, which has load build it on the first request and keeps it under
 * its path; the address is then made file-relative where needed and found by binary search. A
 * failed load is kept too, as an empty table, so that path yields no names for the rest of the
 * run. The lock covers only lookup and loading: a stored table is not changed again, so it is
 * searched without it.
 */
#include "VtlElfSymbols.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    struct FunctionSymbol
    {
        // The symbol's value as stored in the file; elfFunctionName brings the address to the same
        // base before comparing.
        std::uintptr_t start;
        std::uintptr_t size;
        std::string name;
    };

    /// The function symbols of one file, sorted by start, and whether its symbol values are relative
    /// to its load address (a shared object or a position-independent program).
    struct SymbolTable
    {
        bool relative = false;
        std::vector<FunctionSymbol> functions;
    };

    class File
    {
    public:
        explicit File(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
        ~File()
        {
            if (fd >= 0)
                ::close(fd);
        }
        // A copy would close the same descriptor a second time.
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        bool is_open() const { return fd >= 0; }

        // Succeeds only when the whole range was read. pread may deliver less than asked, hence
        // the loop; 0 means the file ends inside the range and counts as failure, like an error.
        bool read(std::uint64_t offset, void* buffer, std::size_t size) const
        {
            auto* out = static_cast<char*>(buffer);
            while (size > 0)
            {
                const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
                if (n <= 0)
                    return false;
                out += n;
                offset += static_cast<std::uint64_t>(n);
                size -= static_cast<std::size_t>(n);
            }
            return true;
        }

    private:
        int fd;
    };

    // Sections are read whole; a symbol table beyond this is no table of ours.
    constexpr std::uint64_t max_section_size = 512u * 1024u * 1024u;

    bool read_section(const File& file, const Elf64_Shdr& section, std::vector<char>& out)
    {
        // The size comes from the file, so it is checked before memory is allocated for it.
        if (section.sh_size > max_section_size)
            return false;
        out.resize(section.sh_size);
        return file.read(section.sh_offset, out.data(), out.size());
    }

    /// Reads the full symbol table (.symtab) or, in a stripped file, the dynamic one.
    SymbolTable load(const std::string& path)
    {
        SymbolTable table;
        const File file(path);
        Elf64_Ehdr header{};
        // The entry size must match because the section headers are read straight into an array of
        // Elf64_Shdr.
        if (!file.is_open() || !file.read(0, &header, sizeof header)
            || std::string(reinterpret_cast<const char*>(header.e_ident), SELFMAG) != ELFMAG
            || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
            return table;
        table.relative = header.e_type == ET_DYN;

        std::vector<Elf64_Shdr> sections(header.e_shnum);
        if (sections.empty() || !file.read(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
            return table;
        const Elf64_Shdr* symbols = nullptr;
        for (const auto& section : sections)
            if (section.sh_type == SHT_SYMTAB)
                symbols = &section;
        if (symbols == nullptr)
            for (const auto& section : sections)
                if (section.sh_type == SHT_DYNSYM)
                    symbols = &section;
        // sh_link is the index of the string table that holds the symbols' names.
        if (symbols == nullptr || symbols->sh_link >= sections.size() || symbols->sh_entsize != sizeof(Elf64_Sym))
            return table;

        std::vector<char> symbol_bytes;
        std::vector<char> names;
        if (!read_section(file, *symbols, symbol_bytes) || !read_section(file, sections[symbols->sh_link], names))
            return table;
        const std::size_t count = symbol_bytes.size() / sizeof(Elf64_Sym);
        for (std::size_t i = 0; i < count; ++i)
        {
            Elf64_Sym symbol;
            // The bytes are copied into a real Elf64_Sym instead of being accessed through a cast
            // pointer into the char buffer.
            std::copy_n(symbol_bytes.data() + i * sizeof(Elf64_Sym), sizeof symbol, reinterpret_cast<char*>(&symbol));
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= names.size())
                continue;
            const char* name = names.data() + symbol.st_name;
            // Bounded by the rest of the section, in case the last name lacks its terminating
            // zero.
            const std::size_t length = ::strnlen(name, names.size() - symbol.st_name);
            table.functions.push_back({symbol.st_value, symbol.st_size, std::string(name, length)});
        }
        // The binary search in elfFunctionName relies on this order.
        std::sort(table.functions.begin(), table.functions.end(),
                  [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
        return table;
    }

    std::mutex tables_mutex;
    std::map<std::string, std::unique_ptr<SymbolTable>> tables;

    const SymbolTable& table_of(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(tables_mutex);
        auto& table = tables[path];
        // Loading under the lock keeps two threads from reading the same file twice.
        if (!table)
            table = std::make_unique<SymbolTable>(load(path));
        return *table;
    }
}

std::string Vtl::elfFunctionName(const std::string& path, std::uintptr_t load_base, std::uintptr_t address)
{
    const SymbolTable& table = table_of(path);
    if (table.relative)
    {
        // An address below the base would wrap around in the unsigned subtraction.
        if (address < load_base)
            return {};
        address -= load_base;
    }
    // The last function starting at or before the address, if it reaches that far.
    auto after = std::upper_bound(table.functions.begin(), table.functions.end(), address,
                                  [](std::uintptr_t value, const FunctionSymbol& f) { return value < f.start; });
    while (after != table.functions.begin())
    {
        --after;
        // A symbol of size 0 covers just its own start. With start 0x1000 and size 0x20, address
        // 0x101f matches and 0x1020 does not.
        if (address < after->start + std::max<std::uintptr_t>(after->size, 1))
            return after->name;
        // A symbol of size 0 or an alias may stand before the one that holds the address.
        if (after->size != 0)
            break;
    }
    return {};
}
