// Desktop shell launches on Windows: ShellExecuteA with the default verb.
#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace {
void Execute(const std::string& file, std::uintptr_t ownerWindow) {
  ShellExecuteA(reinterpret_cast<HWND>(ownerWindow), nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
}  // namespace

void ShellOpen(const std::string& target, std::uintptr_t ownerWindow) { Execute(target, ownerWindow); }

void ShellRunProgram(const std::string& path, std::uintptr_t ownerWindow) { Execute(path, ownerWindow); }
