// The seam through which the main window asks the user and talks to the desktop shell:
// production uses real dialogs and the real shell, tests script the answers and record launches.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class wxDialog;
class wxFileDialog;
class wxString;
class wxWindow;

class TInteraction {
public:
  virtual ~TInteraction() = default;

  // The yes/no question: 6 for Yes, 7 for No, 0 when it could not be asked. Texts are UTF-8.
  virtual int AskYesNo(const std::string& text, const std::string& caption) = 0;
  // A modal message with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The error report's box: error icon, OK button.
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
  // Shows a file dialog proposing fileName; true when the user confirmed a name, which is
  // then in fileName.
  virtual bool ExecuteFileDialog(wxFileDialog& dialog, std::filesystem::path& fileName) = 0;
  // Shows a dialog modally and returns its modal result.
  virtual int ShowModal(wxDialog& dialog) = 0;
  // Hands a target (web or mail address, document) to the desktop shell.
  virtual void ShellOpen(wxWindow* owner, const std::string& target) = 0;
  // Starts a program with no arguments.
  virtual void ShellRunProgram(wxWindow* owner, const std::string& path) = 0;
};

// The real dialogs and the real shell.
class TWxInteraction : public TInteraction {
public:
  int AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& caption, const std::string& text) override;
  bool ExecuteFileDialog(wxFileDialog& dialog, std::filesystem::path& fileName) override;
  int ShowModal(wxDialog& dialog) override;
  void ShellOpen(wxWindow* owner, const std::string& target) override;
  void ShellRunProgram(wxWindow* owner, const std::string& path) override;
};

// A path as the toolkit holds it, and back, with every character kept: wide text on Windows,
// the file system's bytes elsewhere.
std::filesystem::path PathOfWx(const wxString& text);
wxString WxOfPath(const std::filesystem::path& path);

// The native handle of a window as the shell and plug-ins take it (HWND, X11 window id, or 0).
std::uintptr_t NativeHandleOf(wxWindow* window);
