// The platform-neutral part of TDynamicLibrary: ownership of one load.
#include "platform/DynamicLibrary.h"

#include <string_view>
#include <utility>

#include "platform/SystemPaths.h"

namespace {

template <class TChar>
TChar LowerAscii(TChar c) {
  return c >= TChar('A') && c <= TChar('Z') ? static_cast<TChar>(c - TChar('A') + TChar('a')) : c;
}

}  // namespace

bool HasLibrarySuffix(const std::filesystem::path& name) {
  using TChar = std::filesystem::path::value_type;
  const std::basic_string_view<TChar> text = name.native();
  const std::string_view suffix = LibrarySuffix();
  // Guards the subtraction below, which would wrap for a shorter name and make substr throw. A
  // name that is nothing but the suffix passes.
  if (text.size() < suffix.size()) return false;
  const std::basic_string_view<TChar> end = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (LowerAscii(end[i]) != static_cast<TChar>(LowerAscii(suffix[i]))) return false;
  return true;
}

TDynamicLibrary::~TDynamicLibrary() { Release(); }

// The source is left empty and unkept, so its destructor releases nothing and the load keeps one
// owner.
TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : FHandle(std::exchange(other.FHandle, nullptr)), FKept(std::exchange(other.FKept, false)) {}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
  // Assigning an object to itself would otherwise release its own load and leave it empty.
  if (this != &other) {
    Release();
    FHandle = std::exchange(other.FHandle, nullptr);
    FKept = std::exchange(other.FKept, false);
  }
  return *this;
}

void TDynamicLibrary::Release() {
  // FHandle is cleared first, so a second call, or the destructor after Release, finds null and
  // does not release the load twice.
  void* handle = std::exchange(FHandle, nullptr);
  // A kept library belongs to the process from now on: forgetting the handle is all we do.
  if (handle != nullptr && !FKept) ReleaseHandle(handle);
  FKept = false;
}
