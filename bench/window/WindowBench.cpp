// Times whole-window work on large pages: opening and saving a page through the window's
// commands beside the bare work they do (read, convert, set into a plain editor control; convert,
// write), setting and reading the editor's whole text, the file form of the text, and the same
// set with per-change notifications left on for comparison.
// Run on a display: xvfb-run -a quorvel_window_bench [megabytes]
#include <malloc.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "app/FindReplace.h"
#include "app/MainWindow.h"
#include "app/SourceEditor.h"
#include "platform/TextFile.h"
#include "text/CodePage.h"
#include "text/PageEncoding.h"
#include "ui/Interaction.h"

namespace {

class TSilentInteraction : public TInteraction {
 public:
  int AskYesNo(const std::string&, const std::string&) override { return 7; }
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&, const std::string& text) override {
    std::fprintf(stderr, "error: %s\n", text.c_str());
  }
  // The file dialog is answered with FileName, as a user picking that file would.
  bool ExecuteFileDialog(wxFileDialog&, std::filesystem::path& fileName) override {
    fileName = FileName;
    return !FileName.empty();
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
  const std::string line =
      "<p class=\"x\">\xD6\xD0\xCE\xC4\xCD\xF8\xD2\xB3 Quorvel page text 0123456789</p>\r\n";
  std::string page = "<html>\r\n<head>\r\n</head>\r\n<body>\r\n";
  while (page.size() < size) page += line;
  return page + "</body>\r\n</html>\r\n";
}

// Runs the event loop's pending work and idle processing until nothing more is asked for, so a
// timing includes what the editor does after a command returns (layout, wrapping, colouring).
void RunUntilIdle() {
  for (int i = 0; i < 100000; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    if (!wxTheApp->ProcessIdle()) return;
  }
}

void Choose(wxFrame* window, wxMenuItem* item) {
  wxCommandEvent event(wxEVT_MENU, item->GetId());
  event.SetEventObject(window);
  window->ProcessWindowEvent(event);
}

// Runs the event loop until done holds or a minute has gone, and returns the longest time one
// pass of it took: the longest the window could not answer the user.
template <typename Done>
double LongestPass(Done done) {
  std::chrono::steady_clock::duration longest{};
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < limit) {
    const auto start = std::chrono::steady_clock::now();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
  }
  return std::chrono::duration<double>(longest).count();
}

// Runs the event loop until nothing more is asked for, as RunUntilIdle does, and returns the
// longest time one pass of it took.
double LongestPassUntilIdle() {
  std::chrono::steady_clock::duration longest{};
  for (int i = 0; i < 100000; ++i) {
    const auto start = std::chrono::steady_clock::now();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
    const bool more = wxTheApp->ProcessIdle();
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
    if (!more) break;
  }
  return std::chrono::duration<double>(longest).count();
}

// The resident memory of the process, once freed memory has gone back to the system.
double ResidentMegabytes() {
  malloc_trim(0);
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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
    auto* window = new TMainWindow(user);
    window->Show();
    TSourceEditor& editor = *window->SourceEditor;
    const std::string page = MakePage(megabytes << 20);
    std::printf("page: %zu bytes\n", page.size());
    // The plug-in menu fills once the folder's scan has ended.
    while (window->PlugInScanRunning()) {
      RunUntilIdle();
      wxMilliSleep(5);
    }
    RunUntilIdle();

    const std::string path = "/tmp/quorvel-window-bench-" + std::to_string(getpid()) + ".htm";
    SaveFileBytes(path, page);
    user.FileName = path;
    double command = 0;
    const double open = Seconds([&] {
      command = Seconds([&] { Choose(window, window->OpenItem); });
      RunUntilIdle();
    });
    const bool opened = window->FileName() == path && editor.GetFileText().Bytes == page;
    // The bare load, once as it comes and once with word wrap on like the editor: wrapping a
    // large page is the editor control's own idle-time work.
    auto rawOpen = [&](bool wrap) {
      auto* bareFrame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(544, 380));
      auto* bare = new wxStyledTextCtrl(bareFrame);
      if (wrap) bare->SetWrapMode(wxSTC_WRAP_WORD);
      bareFrame->Show();
      RunUntilIdle();
      const double seconds = Seconds([&] {
        const std::string utf8 = DocumentToUtf8(LoadFileBytes(path));
        bare->ClearAll();
        bare->AddTextRaw(utf8.data(), static_cast<int>(utf8.size()));
        RunUntilIdle();
      });
      bareFrame->Destroy();
      RunUntilIdle();
      return seconds;
    };
    const double rawPlain = rawOpen(false);
    const double rawWrapped = rawOpen(true);
    const double save = Seconds([&] { Choose(window, window->SaveItem); });
    const bool saved = LoadFileBytes(path) == page;
    const std::string pageUtf8 = DocumentToUtf8(page);
    const double rawSave = Seconds([&] { SaveFileBytes(path, Utf8ToDocument(pageUtf8)); });
    std::printf("Open through the window %8.3f s  (%s; the command itself %.3f s)\n", open,
                opened ? "text exact" : "DIFFERS", command);
    std::printf("raw load, bare control  %8.3f s  (ratio %.2f)\n", rawPlain, open / rawPlain);
    std::printf("  the same, word wrap on %7.3f s  (ratio %.2f)\n", rawWrapped, open / rawWrapped);
    std::printf("Save through the window %8.3f s  (%s)\n", save, saved ? "file exact" : "DIFFERS");
    std::printf("raw convert and write   %8.3f s  (ratio %.2f)\n", rawSave, save / rawSave);

    // The jumps to the end right after Open, while the page is still laid out: each waits for the
    // layout, which runs on in idle-time slices. The longest pass of the event loop until the jump
    // is made is the longest the window held; beside it, when the jump was made. Then the same
    // jump as the control makes it on its own, laying out every line before it answers.
    {
      const int lastLine = editor.GetLineCount() - 1;
      const auto jump = [&](const char* name, const std::function<void()>& start, const std::function<bool()>& made) {
        Choose(window, window->OpenItem);
        double held = 0;
        const double seconds = Seconds([&] {
          held = Seconds(start);
          held = std::max(held, LongestPass([&] { return !editor.JumpWaiting(); }));
        });
        std::printf("%-24s longest hold %.3f s, made after %.3f s  (%s)\n", name, held, seconds,
                    made() ? "there" : "NOT THERE");
        RunUntilIdle();
      };
      jump("Ctrl+End after Open", [&] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_END;
        key.SetControlDown(true);
        editor.GetEventHandler()->ProcessEvent(key);
      }, [&] { return editor.GetCurrentPos() == editor.GetLength(); });
      jump("scroll bar to its end", [&] {
        wxScrollWinEvent drag(wxEVT_SCROLLWIN_THUMBRELEASE, editor.GetScrollRange(wxVERTICAL), wxVERTICAL);
        editor.GetEventHandler()->ProcessEvent(drag);
      }, [&] { return editor.DocLineFromVisible(editor.GetFirstVisibleLine()) > lastLine - 100; });
      jump("Go to line near the end", [&] {
        editor.WhenLaidOutTo(lastLine - 100, [&] { GoToLineInEditor(editor, lastLine - 100 + 1); });
      }, [&] { return editor.GetCurrentLine() == lastLine - 100; });
      Choose(window, window->OpenItem);
      const double own = Seconds([&] { editor.DocumentEnd(); });
      std::printf("the control's own Ctrl+End after Open %.3f s\n", own);
      RunUntilIdle();
    }
    unlink(path.c_str());

    // A plug-in step on the open page and its Undo, with the sample footer plug-in when it is
    // in the PlugIns folder beside the program.
    const auto& plugIns = window->PlugInList();
    for (std::size_t i = 0; i < plugIns.size(); ++i) {
      if (plugIns[i].FileName.rfind("Footer", 0) != 0) continue;
      editor.GotoPos(0);
      const double step = Seconds([&] {
        Choose(window, reinterpret_cast<wxMenuItem*>(window->PlugInItems()[i]));
        RunUntilIdle();
      });
      const bool grew = editor.GetLength() > static_cast<int>(page.size());
      const double undo = Seconds([&] {
        Choose(window, window->UndoItem);
        RunUntilIdle();
      });
      const bool undone = editor.GetFileText().Bytes == page;
      std::printf("plug-in step (footer)   %8.3f s  (%s)\n", step, grew ? "merged" : "NOT MERGED");
      std::printf("Undo                    %8.3f s  (%s)\n", undo, undone ? "text exact" : "DIFFERS");

      // Ten more steps of a few bytes each: what the undo stack holds for them, measured as the
      // process's resident memory, and the ten Undos back to the page.
      const double before = ResidentMegabytes();
      double longestStep = 0;
      for (int n = 0; n < 10; ++n) {
        editor.GotoPos(0);
        longestStep = std::max(longestStep, Seconds([&] {
          Choose(window, reinterpret_cast<wxMenuItem*>(window->PlugInItems()[i]));
          RunUntilIdle();
        }));
      }
      const double added = ResidentMegabytes() - before;
      double longestUndo = 0;
      for (int n = 0; n < 10; ++n)
        longestUndo = std::max(longestUndo, Seconds([&] {
          Choose(window, window->UndoItem);
          RunUntilIdle();
        }));
      const bool allUndone = editor.GetFileText().Bytes == page && !window->UndoItem->IsEnabled();
      const double pageMegabytes = static_cast<double>(page.size()) / (1024.0 * 1024.0);
      std::printf("ten footer steps: memory added %.1f MB = %.2f x the page; longest step %.3f s\n", added,
                  added / pageMegabytes, longestStep);
      std::printf("ten Undos: longest %.3f s  (%s)\n", longestUndo, allUndone ? "text exact" : "DIFFERS");

      // A step (the footer, at the page's end), a line typed at the top, and Undo, which then
      // goes in as one step of the control's own undo; Ctrl+Z takes the typing back. The memory
      // is what the control's undo record holds on top of the stack's snapshot.
      editor.GotoPos(0);
      Choose(window, reinterpret_cast<wxMenuItem*>(window->PlugInItems()[i]));
      RunUntilIdle();
      editor.GotoPos(0);
      editor.AddText("<p>typed after the step</p>");
      const std::string typed = editor.GetFileText().Bytes;
      const double beforeKept = ResidentMegabytes();
      const double keptUndo = Seconds([&] {
        Choose(window, window->UndoItem);
        RunUntilIdle();
      });
      const double keptAdded = ResidentMegabytes() - beforeKept;
      const bool keptExact = editor.GetFileText().Bytes == page;
      const double takenBack = Seconds([&] {
        editor.Undo();
        RunUntilIdle();
      });
      const bool typingBack = editor.GetFileText().Bytes == typed;
      std::printf("Undo after typing       %8.3f s  (%s); memory added %.1f MB\n", keptUndo,
                  keptExact ? "text exact" : "DIFFERS", keptAdded);
      std::printf("its Ctrl+Z              %8.3f s  (%s)\n", takenBack, typingBack ? "typing back exact" : "DIFFERS");
      editor.MarkSaved();
    }

    // Find and Replace on the page with class="y" on its first 100,000 lines and a word of its
    // own on the last: a search from the top to the last line, plain and as a regular
    // expression, and Replace All of the 100,000 matches, each with its Undo.
    {
      std::string marked = page;
      std::size_t at = 0;
      for (int i = 0; i < 100000 && (at = marked.find("class=\"x\"", at)) != std::string::npos; ++i, ++at)
        marked[at + 7] = 'y';
      marked.insert(marked.rfind("</body>"), "QuorvelLastLine\r\n");
      editor.SetWholeText(TPageText(marked));
      RunUntilIdle();
      Choose(window, window->FindItem);
      TFindDialog& box = *window->FindDialog;
      box.Hide();
      const auto search = [&](const char* text, bool regex) {
        box.FindText->ChangeValue(text);
        box.RegularExpressionBox->SetValue(regex);
        editor.GotoPos(0);
        // The command itself, then the passes of the event loop until idle: the search may go on
        // in them.
        double held = 0;
        const double seconds = Seconds([&] {
          held = Seconds([&] { Choose(window, window->FindNextItem); });
          held = std::max(held, LongestPassUntilIdle());
        });
        std::printf("Find to the last line %s %7.3f s, longest hold %.3f s  (%s)\n", regex ? "(regex)" : "(plain)",
                    seconds, held, editor.GetSelectedText() == "QuorvelLastLine" ? "found" : "NOT FOUND");
      };
      search("QuorvelLastLine", false);
      search("Quorvel[L]ast\\w+", true);
      // Replace All through the window (its matches gathered between events, then one change),
      // and the same work done at once in one call, as the window did it before: the time until
      // the window is idle again, and the longest it could not answer.
      const auto replaceAll = [&](const char* text, const char* replacement, bool regex, bool atOnce) {
        box.FindText->ChangeValue(text);
        box.ReplaceText->ChangeValue(replacement);
        box.RegularExpressionBox->SetValue(regex);
        wxCommandEvent click(wxEVT_BUTTON, box.ReplaceAllButton->GetId());
        click.SetEventObject(box.ReplaceAllButton);
        double held = 0;
        long count = 0;
        const double seconds = Seconds([&] {
          held = Seconds([&] {
            if (!atOnce) {
              box.ReplaceAllButton->ProcessWindowEvent(click);
              return;
            }
            TReplaceAllJob job(editor, box.Options());
            while (job.Gather(std::chrono::steady_clock::time_point::max()) == TReplaceAllJob::TState::Gathering) {
            }
            count = job.Apply();
          });
          held = std::max(held, LongestPassUntilIdle());
        });
        const std::string note =
            atOnce ? std::to_string(count) + " replaced" : std::string(window->StatusBar->GetStatusText(0).utf8_str());
        double undoHeld = 0;
        const double undo = Seconds([&] {
          undoHeld = Seconds([&] { editor.Undo(); });
          undoHeld = std::max(undoHeld, LongestPassUntilIdle());
        });
        std::printf("Replace All %s %s %7.3f s, longest hold %.3f s  (%s); its Undo %.3f s, longest hold %.3f s (%s)\n",
                    regex ? "(regex)" : "(plain)", atOnce ? "at once    " : "the window's", seconds, held, note.c_str(),
                    undo, undoHeld, editor.GetWholeText().Bytes == marked ? "text exact" : "DIFFERS");
      };
      for (const bool atOnce : {true, false}) {
        replaceAll("class=\"y\"", "class=\"z\"", false, atOnce);
        replaceAll("class=\"(y)\"", "class=\"$1$1\"", true, atOnce);
      }
    }

    const double set = Seconds([&] { editor.SetWholeText(TPageText(page)); });
    std::string whole;
    const double get = Seconds([&] { whole = editor.GetWholeText().Bytes; });
    std::string file;
    const double fileText = Seconds([&] { file = editor.GetFileText().Bytes; });
    const int mask = editor.GetModEventMask();
    editor.SetModEventMask(wxSTC_MODEVENTMASKALL);
    editor.Bind(wxEVT_STC_MODIFIED, [](wxStyledTextEvent& e) { e.Skip(); });
    const double unmasked = Seconds([&] {
      editor.ClearAll();
      editor.AddTextRaw(page.data(), static_cast<int>(page.size()));
    });
    editor.SetModEventMask(mask);
    std::printf("SetWholeText            %8.3f s\n", set);
    std::printf("GetWholeText            %8.3f s  (%s)\n", get,
                whole == page ? "round trip exact" : "DIFFERS");
    std::printf("GetFileText             %8.3f s\n", fileText);
    std::printf("raw set, events on      %8.3f s  (for comparison)\n", unmasked);

    // The same page in UTF-8, which Open finds out and keeps: it should open no slower than the
    // page in the code page above.
    const std::string utf8Page = DocumentToUtf8(page);
    SaveFileBytes(path, utf8Page);
    const double utf8Open = Seconds([&] {
      Choose(window, window->OpenItem);
      RunUntilIdle();
    });
    const bool utf8Opened = editor.Encoding().Kind == TPageEncoding::Utf8 && editor.GetFileText().Bytes == utf8Page;
    const double utf8Save = Seconds([&] { Choose(window, window->SaveItem); });
    const bool utf8Saved = LoadFileBytes(path) == utf8Page;
    unlink(path.c_str());
    std::printf("Open, same page in UTF-8 %7.3f s  (%s; ratio to the code page's Open %.2f)\n", utf8Open,
                utf8Opened ? "UTF-8, text exact" : "DIFFERS", utf8Open / open);
    std::printf("Save, same page in UTF-8 %7.3f s  (%s)\n", utf8Save, utf8Saved ? "file exact" : "DIFFERS");
    window->Destroy();
  }
  wxTheApp->ProcessIdle();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
