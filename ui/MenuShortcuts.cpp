// Finding a menu item by its shortcut.
#include "ui/MenuShortcuts.h"

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <memory>

namespace {

wxMenuItem* ItemWithShortcut(wxMenu& menu, int flags, int keyCode) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu()) {
      if (wxMenuItem* found = ItemWithShortcut(*item->GetSubMenu(), flags, keyCode)) return found;
      continue;
    }
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (accel && accel->GetFlags() == flags && accel->GetKeyCode() == keyCode) return item;
  }
  return nullptr;
}

}  // namespace

bool RunMenuShortcut(wxWindow& window, wxMenuBar& menuBar, const wxKeyEvent& key) {
  int flags = wxACCEL_NORMAL;
  if (key.ControlDown()) flags |= wxACCEL_CTRL;
  if (key.AltDown()) flags |= wxACCEL_ALT;
  if (key.ShiftDown()) flags |= wxACCEL_SHIFT;
  // Plain keys and Shift with a character are typing, never looked up.
  if ((flags & ~wxACCEL_SHIFT) == 0 && key.GetKeyCode() < WXK_START) return false;
  int keyCode = key.GetKeyCode();
  if (keyCode >= 'a' && keyCode <= 'z') keyCode -= 'a' - 'A';
  for (std::size_t i = 0; i < menuBar.GetMenuCount(); ++i) {
    wxMenuItem* item = ItemWithShortcut(*menuBar.GetMenu(i), flags, keyCode);
    if (item == nullptr) continue;
    if (!item->IsEnabled()) return true;  // taken, as the toolkit takes a disabled item's key
    wxCommandEvent command(wxEVT_MENU, item->GetId());
    command.SetEventObject(&window);
    window.ProcessWindowEvent(command);
    return true;
  }
  return false;
}
