// What a library file says about itself without being loaded: its format, machine type and,
// for Windows DLLs, the names it exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TLibraryFile {
  enum TFormat { Unknown, Elf, Pe };
  TFormat Format = Unknown;
  std::uint16_t Machine = 0;  // ELF e_machine or PE machine field
  bool Is64Bit = false;
  std::vector<std::string> Exports;  // PE only: the export names, as written
};

// Reads the headers of bytes (a whole file). Unknown format for anything else or a damaged file;
// a PE file whose export table is damaged gives no export names.
TLibraryFile ReadLibraryFile(const std::string& bytes);

// "x86-64", "i386", "AArch64", ... for the format's machine number.
std::string MachineName(const TLibraryFile& file);
