// Starts the toolkit once (on the virtual display) for all GUI tests.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/debug.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "TempFolder.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace {
class TTestApp : public wxApp {
public:
  bool OnInit() override { return true; }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
  // Under Wine the locale picks the ANSI code page; a run told which one to expect refuses to
  // pass its code-page rows under another.
  if (const char* expected = std::getenv("QUORVEL_EXPECT_ACP"); expected != nullptr && std::to_string(GetACP()) != expected) {
    std::fprintf(stderr, "ANSI code page %u, expected %s\n", GetACP(), expected);
    return 2;
  }
#endif
  // Recovery copies of the test windows' pages go to a state folder of this run's own, not the
  // user's, and no copy of the user's is offered to a test.
  const TTempFolder state("quorvel-gui-state-");
#ifdef _WIN32
  SetEnvironmentVariableW(L"LOCALAPPDATA", state.Path().c_str());
#else
  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
#endif
  wxApp::SetInstance(new TTestApp);
  if (!wxEntryStart(argc, argv)) return 2;
  wxTheApp->CallOnInit();
  // A toolkit assertion is a fault of ours: it fails the test that tripped it.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << func.utf8_str() << ": "
                                          << cond.utf8_str() << " " << msg.utf8_str();
  });
  // The tests run as the program's event handlers do, inside a running event loop: without one,
  // yielding dispatches no message on Windows (no timer, no paint), only the toolkit's own events.
  const std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
  int result = 0;
  {
    const wxEventLoopActivator active(loop.get());
    result = RUN_ALL_TESTS();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
