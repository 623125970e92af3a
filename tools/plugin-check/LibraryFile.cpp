// Headers of ELF and PE library files, read with bounds checks on every field.
#include "tools/plugin-check/LibraryFile.h"

#include <optional>
#include <string_view>

namespace {

// Identifies a library from its raw bytes alone, without loading it. ReadLibraryFile picks ELF or
// PE by the leading magic: ELF yields width and machine, while PE goes on through ReadPe to
// PeExports, which follows the export table to the names. Multi-byte fields are read by Number,
// which returns nothing when a field would reach past the end; the readers turn that into an
// Unknown format or an empty export list.
std::optional<std::uint32_t> Number(std::string_view bytes, std::size_t offset, int size, bool bigEndian = false) {
  // The offset is compared first, so the unsigned subtraction cannot wrap.
  if (offset > bytes.size() || bytes.size() - offset < static_cast<std::size_t>(size)) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    // Takes the least significant byte first in either order: 00 3E read as big-endian starts with
    // 3E and gives 62.
    const auto byte = static_cast<unsigned char>(bytes[offset + (bigEndian ? size - 1 - i : i)]);
    value |= static_cast<std::uint32_t>(byte) << (8 * i);
  }
  return value;
}

struct TSection {
  std::uint32_t Address, Size, FileOffset;
};

// Turns an address in the loaded image into a file offset: with a section at address 0x1000 and
// file offset 0x400, 0x1010 gives 0x410.
std::optional<std::size_t> FileOffsetOf(const std::vector<TSection>& sections, std::uint32_t rva) {
  for (const TSection& section : sections)
    if (rva >= section.Address && rva - section.Address < section.Size) return section.FileOffset + (rva - section.Address);
  return std::nullopt;
}

// Empty when there is no export table and also when a field or name cannot be read: one bad name
// drops those already gathered, so no partial list gets out.
std::vector<std::string> PeExports(std::string_view bytes, std::size_t optionalHeader, std::size_t sectionTable,
                                   unsigned sectionCount, bool is64) {
  std::vector<TSection> sections;
  for (unsigned i = 0; i < sectionCount; ++i) {
    const std::size_t at = sectionTable + 40 * i;
    const auto virtualSize = Number(bytes, at + 8, 4), address = Number(bytes, at + 12, 4);
    const auto rawSize = Number(bytes, at + 16, 4), rawOffset = Number(bytes, at + 20, 4);
    if (!virtualSize || !address || !rawSize || !rawOffset) return {};
    sections.push_back({*address, std::max(*virtualSize, *rawSize), *rawOffset});
  }
  // The export table is the first data directory, which starts 16 bytes later in the 64-bit
  // optional header.
  const auto exportRva = Number(bytes, optionalHeader + (is64 ? 112 : 96), 4);
  if (!exportRva || *exportRva == 0) return {};
  const auto directory = FileOffsetOf(sections, *exportRva);
  if (!directory) return {};
  const auto nameCount = Number(bytes, *directory + 24, 4);
  const auto namesRva = Number(bytes, *directory + 32, 4);
  // The cap bounds the loop when a damaged count is huge.
  if (!nameCount || !namesRva || *nameCount > 65536) return {};
  const auto names = FileOffsetOf(sections, *namesRva);
  std::vector<std::string> exports;
  for (std::uint32_t i = 0; names && i < *nameCount; ++i) {
    const auto nameRva = Number(bytes, *names + 4 * i, 4);
    const auto name = nameRva ? FileOffsetOf(sections, *nameRva) : std::nullopt;
    if (!name || *name >= bytes.size()) return {};
    const std::size_t end = bytes.find('\0', *name);
    if (end == std::string_view::npos) return {};
    exports.emplace_back(bytes.substr(*name, end - *name));
  }
  return exports;
}

TLibraryFile ReadPe(std::string_view bytes) {
  TLibraryFile file;
  const auto header = Number(bytes, 0x3C, 4);
  // The length is spelt out because the signature contains NULs.
  if (!header || bytes.substr(*header, 4) != std::string_view("PE\0\0", 4)) return file;
  const std::size_t coff = *header + 4;
  const auto machine = Number(bytes, coff, 2), sectionCount = Number(bytes, coff + 2, 2);
  const auto optionalSize = Number(bytes, coff + 16, 2);
  const auto magic = Number(bytes, coff + 20, 2);
  if (!machine || !sectionCount || !optionalSize || !magic) return file;
  // Set only once the fixed fields are read, so a file cut short before them stays Unknown.
  file.Format = TLibraryFile::Pe;
  file.Machine = static_cast<std::uint16_t>(*machine);
  file.Is64Bit = *magic == 0x20B;
  file.Exports = PeExports(bytes, coff + 20, coff + 20 + *optionalSize, *sectionCount, file.Is64Bit);
  return file;
}

}  // namespace

TLibraryFile ReadLibraryFile(const std::string& bytes) {
  // 20 bytes cover the machine field at 18, so the result of Number below always holds a value.
  if (bytes.size() >= 20 && bytes.compare(0, 4, "\x7F" "ELF") == 0) {
    TLibraryFile file;
    file.Format = TLibraryFile::Elf;
    file.Is64Bit = bytes[4] == 2;
    file.Machine = static_cast<std::uint16_t>(*Number(bytes, 18, 2, bytes[5] == 2));
    return file;
  }
  if (bytes.size() >= 0x40 && bytes.compare(0, 2, "MZ") == 0) return ReadPe(bytes);
  return {};
}

// The two formats number machines differently, hence two tables; a number in neither shows as,
// say, "machine 8".
std::string MachineName(const TLibraryFile& file) {
  if (file.Format == TLibraryFile::Elf) {
    switch (file.Machine) {
      case 3: return "i386";
      case 62: return "x86-64";
      case 40: return "ARM";
      case 183: return "AArch64";
      case 243: return "RISC-V";
    }
  } else if (file.Format == TLibraryFile::Pe) {
    switch (file.Machine) {
      case 0x14C: return "i386";
      case 0x8664: return "x86-64";
      case 0x1C4: return "ARM";
      case 0xAA64: return "ARM64";
    }
  }
  return "machine " + std::to_string(file.Machine);
}
