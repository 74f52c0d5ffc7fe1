#pragma once
#include <cstdint>
#include <string>

namespace Vtl
{
    /// The name of the function whose code holds `address` in the object loaded at `load_base` from
    /// the ELF file `path`, read from the file's full symbol table, which also lists the static and
    /// anonymous-namespace functions that the dynamic symbol table lacks. The name is as stored
    /// (mangled); empty when the file cannot be read, has no symbol table or no function holds the
    /// address. Each file is read once and kept for the rest of the run; safe on any thread.
    std::string elfFunctionName(const std::string& path, std::uintptr_t load_base, std::uintptr_t address);
}
