// The platform-neutral part of TDynamicLibrary: ownership of one load.
#include "platform/DynamicLibrary.h"

#include <utility>

TDynamicLibrary::~TDynamicLibrary() { Release(); }

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : FHandle(std::exchange(other.FHandle, nullptr)), FKept(std::exchange(other.FKept, false)) {}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
  if (this != &other) {
    Release();
    FHandle = std::exchange(other.FHandle, nullptr);
    FKept = std::exchange(other.FKept, false);
  }
  return *this;
}

void TDynamicLibrary::Release() {
  void* handle = std::exchange(FHandle, nullptr);
  // A kept library belongs to the process from now on: forgetting the handle is all we do.
  if (handle != nullptr && !FKept) ReleaseHandle(handle);
  FKept = false;
}
