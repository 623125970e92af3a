// Times the recovery copy of a large page: the longest stretch the window's event loop is held
// while the copy is made and written, beside the same copy made and written on the window's own
// thread, and how long after the last keystroke the copy is on the disk.
// Run on a display: xvfb-run -a quorvel_recovery_bench [megabytes] [runs] [--passes]
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/menu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/RecoveryKeeper.h"
#include "app/SourceEditor.h"
#include "common/RecoveryStore.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"
#include "ui/Interaction.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class TSilentInteraction : public TInteraction {
 public:
  int AskYesNo(const std::string&, const std::string&) override { return 7; }
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&, const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  bool ExecuteFileDialog(wxFileDialog&, std::filesystem::path& fileName) override {
    fileName = FileName;
    return true;
  }
  std::filesystem::path FileName;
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

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Passes of the loop longer than this are listed with --passes, with when they began.
constexpr std::chrono::milliseconds LongPass{20};
bool ListLongPasses = false;

// Runs the event loop until done holds, and returns the longest time one pass of it took: the
// longest the window could not answer the user.
template <typename Done>
Clock::duration LongestPass(Done done) {
  Clock::duration longest{};
  const auto begin = Clock::now();
  const auto limit = begin + std::chrono::seconds(60);
  while (!done() && Clock::now() < limit) {
    const auto start = Clock::now();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    const auto pass = Clock::now() - start;
    if (ListLongPasses && pass > LongPass) std::printf("  pass of %.1f ms at %.0f ms\n", Ms(pass), Ms(start - begin));
    longest = std::max(longest, pass);
    usleep(500);
  }
  return longest;
}

bool CopyExists(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".recovery") return true;
  return false;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  ListLongPasses = argc > 3 && std::string(argv[3]) == "--passes";
  const std::string state = "/tmp/quorvel-recovery-bench-" + std::to_string(getpid());
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  wxApp::SetInstance(new TBenchApp);
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv)) return 2;
  wxTheApp->CallOnInit();
  {
    // The loop the passes below run: without an active loop the toolkit's timers never fire.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    TSilentInteraction user;
    auto* window = new TMainWindow(user);
    window->Show();
    const fs::path folder = GetUserStateFolder();
    const std::string page = MakePage(megabytes << 20);
    const fs::path path = state + "/page.htm";
    SaveFileBytes(path, page);
    user.FileName = path;
    wxCommandEvent open(wxEVT_MENU, window->OpenItem->GetId());
    window->ProcessWindowEvent(open);
    LongestPass([n = 0]() mutable { return ++n > 200; });
    std::printf("page: %zu bytes, GB18030\n", page.size());

    std::vector<double> stalls, onDisk, idleStalls;
    for (int run = 0; run < runs; ++run) {
      // The loop's longest pass with nothing to write, for comparison.
      const auto idleStart = Clock::now();
      idleStalls.push_back(Ms(LongestPass([&] { return Clock::now() - idleStart > std::chrono::milliseconds(300); })));
      window->SourceEditor->DocumentEnd();
      window->SourceEditor->AddText("x");
      const auto typed = Clock::now();
      Clock::time_point written{};
      const auto stall = LongestPass([&] {
        if (written == Clock::time_point{} && !window->Recovery().Pending() && CopyExists(folder)) written = Clock::now();
        return written != Clock::time_point{} && Clock::now() - written > std::chrono::milliseconds(200);
      });
      stalls.push_back(Ms(stall));
      onDisk.push_back(Ms(written - typed));
      // Saved, so the next run starts without a copy.
      wxCommandEvent save(wxEVT_MENU, window->SaveItem->GetId());
      window->ProcessWindowEvent(save);
    }
    // What the window's thread does for a copy: take the control's text.
    std::vector<double> snapshots;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      const std::string text = window->SourceEditor->CopyUtf8Text();
      snapshots.push_back(Ms(Clock::now() - start));
    }
    // The same copy made and written on the window's thread, as it would be without the thread.
    std::vector<double> inline_;
    for (int run = 0; run < runs; ++run) {
      TRecoveryStore store(folder);
      const auto start = Clock::now();
      store.Write(MakeRecoveryCopy(window->SourceEditor->CopyUtf8Text(), window->SourceEditor->Encoding(), path),
                  store.Generation());
      inline_.push_back(Ms(Clock::now() - start));
      store.Remove();
    }
    std::printf("longest event-loop pass while the copy is written: median %.1f ms, worst %.1f ms (%d runs)\n",
                Median(stalls), *std::max_element(stalls.begin(), stalls.end()), runs);
    std::printf("longest event-loop pass idle, for comparison:      median %.1f ms, worst %.1f ms\n", Median(idleStalls),
                *std::max_element(idleStalls.begin(), idleStalls.end()));
    std::printf("taking the text on the window's thread:            median %.1f ms\n", Median(snapshots));
    std::printf("copy on the disk after the keystroke:              median %.0f ms\n", Median(onDisk));
    std::printf("the same copy made on the window's thread:         median %.1f ms\n", Median(inline_));
    window->Destroy();
    LongestPass([n = 0]() mutable { return ++n > 50; });
  }
  fs::remove_all(state);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
