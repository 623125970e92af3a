// Builds the real main window with a scripted user, and tears it down after each test.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Keys.h"
#include "ScriptedInteraction.h"
#include "TempFolder.h"
#include "app/SourceEditor.h"
#include "app/MainWindow.h"
#include "platform/SystemPaths.h"

// The new-document template as the editor holds it.
inline const std::string Template =
    "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
    "</head>\r\n<body> \r\n</body>\r\n</html>\r\n";

// The file name of a test plug-in library on this system.
inline std::string PlugInFile(const std::string& name) {
#ifdef _WIN32
  return name + ".dll";
#else
  return name + ".so";
#endif
}

// Lets the window's scan of the plug-in folder end, as it does while the user looks on: the
// 插件 menu is then complete.
inline void WaitForPlugInMenu(TMainWindow& window) {
  ASSERT_TRUE(WaitUntil([&] { return !window.PlugInScanRunning(); }, 60000)) << "the plug-in scan never ended";
}

// The plug-in folder a test's window scans at its start. The built one holds hostile libraries
// (one that hangs at its load, ones that end their host), and its scan starts several hosts:
// about a second for each window under Wine. Tests that choose no plug-in take an empty folder.
enum class TPlugIns { None, Built };

class MainWindowFixture : public testing::Test {
protected:
  explicit MainWindowFixture(TPlugIns plugIns = TPlugIns::None) : FPlugIns(plugIns) {}
  void SetUp() override {
    if (FPlugIns == TPlugIns::None) FNoPlugIns = std::make_unique<TTempFolder>("quorvel-no-plug-ins-");
    Window = NewWindow();
    WaitForPlugInMenu(*Window);
  }
  // A main window scanning the test's plug-in folder: the one of SetUp, or a later one of the
  // same test.
  TMainWindow* NewWindow() {
    // The window joins file names to its folder: the name ends with a separator.
    return FNoPlugIns ? new TMainWindow(User, PathToUtf8(FNoPlugIns->Path() / "")) : new TMainWindow(User);
  }
  void TearDown() override {
    if (!WindowClosed()) Window->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
  // Chooses a menu item as the user does: its command goes through the window's event handling.
  void Choose(wxMenuItem* item) {
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(Window);
    Window->ProcessWindowEvent(event);
  }
  // Chooses the plug-in of that library file from the 插件 menu.
  void ChoosePlugIn(const std::string& fileName) {
    const auto& list = Window->PlugInList();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].FileName == fileName) return Choose(reinterpret_cast<wxMenuItem*>(Window->PlugInItems().at(i)));
    ADD_FAILURE() << fileName << " is not listed";
  }
  // Types text (UTF-8) at the end of the document, as the user would.
  void Type(const std::string& text) {
    Window->SourceEditor->DocumentEnd();
    Window->SourceEditor->AddText(wxString::FromUTF8(text));
  }
  // True when a command released the window (it goes at the next idle time).
  bool WindowClosed() { return wxPendingDelete.Member(Window); }

  TScriptedInteraction User;
  TMainWindow* Window = nullptr;

private:
  TPlugIns FPlugIns;
  std::unique_ptr<TTempFolder> FNoPlugIns;
};

// The main window with a folder of the test's own for its pages, gone with everything in it when
// the test ends; pages are written there as bytes and opened through the Open dialog.
class PageFolderFixture : public MainWindowFixture {
protected:
  explicit PageFolderFixture(const std::string& prefix, TPlugIns plugIns = TPlugIns::None)
      : MainWindowFixture(plugIns), Folder(prefix) {}
  // Writes the bytes as the page name in the folder; returns its path.
  std::filesystem::path Write(const std::filesystem::path& name, const std::string& bytes) {
    const std::filesystem::path path = Dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Opens the file as the user does: 打开, the path chosen in the dialog.
  void Open(const std::filesystem::path& path) {
    User.FileAnswers.push_back({true, path});
    Choose(Window->OpenItem);
  }

  TTempFolder Folder;
  const std::filesystem::path Dir = Folder.Path();
};
