// The real dialogs and the real desktop shell behind the main window's seam.
#include "ui/Interaction.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#endif

#include "common/AppFolders.h"
#include "platform/Shell.h"
#include "platform/SystemPaths.h"
#include "ui/AskYesNo.h"

int TWxInteraction::AskYesNo(const std::string& text, const std::string& caption) {
  return ::AskYesNo(text, caption);
}

void TWxInteraction::ShowMessage(const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(ApplicationTitleOf(GetExecutablePath())), wxOK,
               wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

void TWxInteraction::ShowError(const std::string& caption, const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | wxICON_ERROR,
               wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

bool TWxInteraction::ExecuteFileDialog(wxFileDialog& dialog, std::filesystem::path& fileName) {
  if (!fileName.empty()) dialog.SetPath(WxOfPath(fileName));
  if (dialog.ShowModal() != wxID_OK) return false;
  fileName = PathOfWx(dialog.GetPath());
  return true;
}

namespace {
// fn_str() gives a buffer of the file name encoding's bytes, or the wide text itself on Windows.
// A text the file name encoding cannot hold gives no buffer at all: an empty path then.
[[maybe_unused]] const char* FileNameText(const wxCharBuffer& bytes) { return bytes.data() != nullptr ? bytes.data() : ""; }
[[maybe_unused]] const wchar_t* FileNameText(const wchar_t* wide) { return wide; }
}  // namespace

// fn_str() is the form the platform's file calls take: UTF-16 on Windows, the file name
// encoding's bytes elsewhere, which are a path's own form on each.
std::filesystem::path PathOfWx(const wxString& text) { return std::filesystem::path(FileNameText(text.fn_str())); }

wxString WxOfPath(const std::filesystem::path& path) { return wxString(path.c_str(), *wxConvFileName); }

int TWxInteraction::ShowModal(wxDialog& dialog) { return dialog.ShowModal(); }

void TWxInteraction::ShellOpen(wxWindow* owner, const std::string& target) {
  ::ShellOpen(target, NativeHandleOf(owner));
}

void TWxInteraction::ShellRunProgram(wxWindow* owner, const std::string& path) {
  ::ShellRunProgram(path, NativeHandleOf(owner));
}

std::uintptr_t NativeHandleOf(wxWindow* window) {
  if (window == nullptr) return 0;
#if defined(__WXMSW__)
  return reinterpret_cast<std::uintptr_t>(window->GetHandle());
#elif defined(__WXGTK__) && defined(GDK_WINDOWING_X11)
  GtkWidget* widget = window->GetHandle();
  GdkWindow* gdkWindow = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (gdkWindow != nullptr && GDK_IS_X11_WINDOW(gdkWindow)) return GDK_WINDOW_XID(gdkWindow);
  return 0;
#else
  return 0;
#endif
}
