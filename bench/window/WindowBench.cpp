// Times whole-window work on large pages: setting and reading the editor's whole text, the
// file form of the text, and the same set with per-change notifications left on for comparison.
// Run on a display: xvfb-run -a quorvel_window_bench [megabytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "app/HtmlEditor.h"
#include "app/Interaction.h"
#include "app/frmMain.h"

namespace {

class TSilentInteraction : public TInteraction {
public:
  int AskYesNo(const std::string&, const std::string&) override { return 7; }
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&, const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  bool ExecuteFileDialog(wxFileDialog&, std::string&) override { return false; }
  int ShowModal(wxDialog&) override { return 1; }
  void ShellOpen(wxWindow*, const std::string&) override {}
  void ShellRunProgram(wxWindow*, const std::string&) override {}
};

class TBenchApp : public wxApp {
public:
  bool OnInit() override { return true; }
};

// A page of mixed ASCII markup and GB18030 Chinese text, about size bytes.
std::string MakePage(std::size_t size) {
  const std::string line = "<p class=\"x\">\xD6\xD0\xCE\xC4\xCD\xF8\xD2\xB3 Quorvel page text 0123456789</p>\r\n";
  std::string page = "<html>\r\n<head>\r\n</head>\r\n<body>\r\n";
  while (page.size() < size) page += line;
  return page + "</body>\r\n</html>\r\n";
}

template <typename F>
double Seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  wxApp::SetInstance(new TBenchApp);
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv)) return 2;
  wxTheApp->CallOnInit();
  {
    TSilentInteraction user;
    auto* form = new TFormMain(user);
    form->Show();
    THtmlEditor& editor = *form->RichEditHTML;
    const std::string page = MakePage(megabytes << 20);
    std::printf("page: %zu bytes\n", page.size());
    const double set = Seconds([&] { editor.SetWholeText(page); });
    std::string whole;
    const double get = Seconds([&] { whole = editor.GetWholeText(); });
    std::string file;
    const double fileText = Seconds([&] { file = editor.GetFileText(); });
    const int mask = editor.GetModEventMask();
    editor.SetModEventMask(wxSTC_MODEVENTMASKALL);
    editor.Bind(wxEVT_STC_MODIFIED, [](wxStyledTextEvent& e) { e.Skip(); });
    const double unmasked = Seconds([&] {
      editor.ClearAll();
      editor.AddTextRaw(page.data(), static_cast<int>(page.size()));
    });
    editor.SetModEventMask(mask);
    std::printf("SetWholeText            %8.3f s\n", set);
    std::printf("GetWholeText            %8.3f s  (%s)\n", get, whole == page ? "round trip exact" : "DIFFERS");
    std::printf("GetFileText             %8.3f s\n", fileText);
    std::printf("raw set, events on      %8.3f s  (for comparison)\n", unmasked);
    form->Destroy();
  }
  wxTheApp->ProcessIdle();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
