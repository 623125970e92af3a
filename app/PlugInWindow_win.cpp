// Finding a plug-in's own window on Windows: a visible top-level window of the host's process.
#include <windows.h>

#include "app/PlugInWait.h"

namespace {

struct TSearch {
  DWORD Process;
  HWND Owner;
  bool Found = false;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (IsWindowVisible(window) && (process == search->Process || GetWindow(window, GW_OWNER) == search->Owner) &&
      process != GetCurrentProcessId()) {
    search->Found = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool ProcessShowsWindow(long process, std::uintptr_t owner) {
  TSearch search{static_cast<DWORD>(process), reinterpret_cast<HWND>(owner)};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}
