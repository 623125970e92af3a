// Save As, and the recovery copy of an unsaved page: kept while the page has changes, gone once
// they are saved or given up, offered at the next start when the editor was killed.
#include <wx/menu.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Keys.h"
#include "MainWindowFixture.h"
#include "TempFolder.h"
#include "app/RecoveryKeeper.h"
#include "common/RecoveryStore.h"
#include "platform/FileStamp.h"
#include "platform/SystemPaths.h"
#include "ui/AskYesNo.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <gdk/gdkx.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WritePage(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// "中文网页" in GB18030 and in UTF-8, each in a page that declares its encoding.
const std::string GbPage =
    "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>\r\n"
    "<body>\xd6\xd0\xce\xc4\xcd\xf8\xd2\xb3</body>\r\n</html>\r\n";
const std::string Utf8Page =
    "<html>\r\n<head><meta charset=\"utf-8\"></head>\r\n"
    "<body>\xe4\xb8\xad\xe6\x96\x87\xe7\xbd\x91\xe9\xa1\xb5</body>\r\n</html>\r\n";

// The recovery copies in folder.
std::vector<fs::path> CopiesIn(const fs::path& folder) {
  std::vector<fs::path> copies;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".recovery") copies.push_back(it->path());
  return copies;
}

// Sets the user's state folder for this process while it lives: the windows made meanwhile keep
// their copies there.
class TStateFolderScope {
 public:
  explicit TStateFolderScope(const fs::path& state) {
#ifdef _WIN32
    wchar_t old[32768];
    const DWORD n = GetEnvironmentVariableW(Name, old, 32768);
    if (n > 0 && n < 32768) FOld.assign(old, n);
    SetEnvironmentVariableW(Name, state.c_str());
#else
    if (const char* old = std::getenv(Name)) FOld = old;
    setenv(Name, state.c_str(), 1);
#endif
  }
  ~TStateFolderScope() {
#ifdef _WIN32
    SetEnvironmentVariableW(Name, FOld.empty() ? nullptr : FOld.c_str());
#else
    setenv(Name, FOld.c_str(), 1);
#endif
  }

 private:
#ifdef _WIN32
  static constexpr const wchar_t* Name = L"LOCALAPPDATA";
  std::wstring FOld;
#else
  static constexpr const char* Name = "XDG_STATE_HOME";
  std::string FOld;
#endif
};

class RecoveryTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    Scope = std::make_unique<TStateFolderScope>(State.Path());
    MainWindowFixture::SetUp();
    Folder = GetUserStateFolder();
    ASSERT_FALSE(Folder.empty());
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    Scope.reset();
  }
  void Open(const fs::path& path) {
    User.FileAnswers.push_back({true, path});
    Choose(Window->OpenItem);
  }
  // Waits, with the window running, until the window's copy holds the page as the editor has it.
  bool CopyCatchesUp() {
    return WaitUntil(
        [&] {
          const auto copies = CopiesIn(Folder);
          if (copies.size() != 1 || Window->Recovery().Pending()) return false;
          const auto copy = DecodeRecoveryCopy(ReadAll(copies.front()));
          return copy && copy->Bytes == Window->SourceEditor->GetFileText().Bytes;
        },
        10000);
  }
  // Lets the window run for a while, so that a copy on its way would arrive.
  static void RunFor(int ms) { WaitUntil([] { return false; }, ms); }

  TTempFolder Pages{"quorvel-pages-"};
  TTempFolder State{"quorvel-state-"};
  std::unique_ptr<TStateFolderScope> Scope;
  fs::path Folder;
};

TEST_F(RecoveryTest, SaveAsWritesThePageUnderAChineseNameInItsEncodingAndMakesItTheDocumentsFile) {
  const fs::path original = Pages.Path() / PathFromUtf8("原来的网页.htm");
  const fs::path renamed = Pages.Path() / PathFromUtf8("另存的网页.htm");
  WritePage(original, GbPage);
  Open(original);
  Type("<p>x</p>");
  User.FileAnswers.push_back({true, renamed});
  Choose(Window->SaveAsItem);
  ASSERT_EQ(User.FileDialogs.size(), 2u);
  EXPECT_EQ(User.FileDialogs.back().Proposed, original) << "Save As proposes the page's own name and folder";
  EXPECT_EQ(ReadAll(renamed), GbPage + "<p>x</p>");
  EXPECT_EQ(ReadAll(original), GbPage);
  EXPECT_EQ(Window->FileName(), renamed);
  EXPECT_FALSE(Window->SourceEditor->GetModified());
  EXPECT_EQ(Window->GetTitle().utf8_string(), "另存的网页.htm - Quorvel");
  EXPECT_TRUE(User.Errors.empty());

  // Save now writes the new file, without a dialog; a cancelled Save As changes nothing.
  Type("y");
  Choose(Window->SaveItem);
  EXPECT_EQ(User.FileDialogs.size(), 2u);
  EXPECT_EQ(ReadAll(renamed), GbPage + "<p>x</p>y");
  User.FileAnswers.push_back({false, {}});
  Choose(Window->SaveAsItem);
  EXPECT_EQ(Window->FileName(), renamed);
  EXPECT_EQ(ReadAll(original), GbPage);
}

TEST_F(RecoveryTest, AfterASaveFailsTheUserSavesElsewhere) {
  const fs::path readOnly = Pages.Path() / "locked.htm";
  WritePage(readOnly, Utf8Page);
  Open(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Type("z");
  Choose(Window->SaveItem);
  ASSERT_EQ(User.Errors.size(), 1u);
  EXPECT_TRUE(Window->SourceEditor->GetModified());
  const fs::path elsewhere = Pages.Path() / PathFromUtf8("副本.htm");
  User.FileAnswers.push_back({true, elsewhere});
  Choose(Window->SaveAsItem);
  EXPECT_EQ(ReadAll(elsewhere), Utf8Page + "z");
  EXPECT_EQ(ReadAll(readOnly), Utf8Page);
  EXPECT_EQ(Window->FileName(), elsewhere);
  EXPECT_FALSE(Window->SourceEditor->GetModified());
  EXPECT_EQ(User.Errors.size(), 1u);
}

TEST_F(RecoveryTest, TheCopyGoesOnceTheChangesAreSavedOrGivenUp) {
  const fs::path page = Pages.Path() / PathFromUtf8("页.htm");
  const fs::path other = Pages.Path() / "other.htm";
  WritePage(other, Utf8Page);
  struct TCase {
    const char* Name;
    std::function<void()> Command;
    bool Closes;
  };
  const std::vector<TCase> cases = {
      {"Save", [&] { Choose(Window->SaveItem); }, false},
      {"New, No", [&] {
         User.YesNoAnswers.push_back(IdNo);
         Choose(Window->NewItem);
       }, false},
      {"Open, No", [&] {
         User.YesNoAnswers.push_back(IdNo);
         Open(other);
       }, false},
      {"Close, No", [&] {
         User.YesNoAnswers.push_back(IdNo);
         Window->Close();
       }, true},
      {"Close, Yes", [&] {
         User.YesNoAnswers.push_back(IdYes);
         Window->Close();
       }, true},
  };
  // The window a closing command released goes, and the next case has a new one.
  const auto nextWindowIfClosed = [&](bool closes) {
    if (!closes) return;
    EXPECT_TRUE(WindowClosed());
    wxTheApp->ProcessIdle();
    Window = NewWindow();
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WritePage(page, GbPage);
    Open(page);
    Type("<p>typed</p>");
    ASSERT_TRUE(CopyCatchesUp());
    const auto copy = DecodeRecoveryCopy(ReadAll(CopiesIn(Folder).front()));
    EXPECT_EQ(copy->FileName, page);
    EXPECT_EQ(copy->Bytes, GbPage + "<p>typed</p>");
    c.Command();
    EXPECT_TRUE(CopiesIn(Folder).empty());
    nextWindowIfClosed(c.Closes);
    RunFor(1500);
    EXPECT_TRUE(CopiesIn(Folder).empty()) << "a copy came back";
  }
  // Closing a page without changes asks nothing and leaves nothing.
  Window->Close();
  EXPECT_TRUE(WindowClosed());
  EXPECT_TRUE(CopiesIn(Folder).empty());
}

// A copy left by an editor that ended: the store of an editor that wrote it and is gone.
fs::path LeaveCopy(const fs::path& folder, const TRecoveryCopy& copy) {
  TRecoveryStore ended(folder);
  ended.Write(copy, ended.Generation());
  return ended.CopyFile();
}

TEST_F(RecoveryTest, TheStartOffersALeftPageYesRecoversItNoDiscardsItAndEscapeKeepsIt) {
  const fs::path page = Pages.Path() / PathFromUtf8("首页.htm");
  const TRecoveryCopy left{page, TPageEncoding{}, false, GbPage + "<p>unsaved</p>"};
  struct TCase {
    const char* Name;
    int Answer;
    bool Recovered;
    bool LeftStays;
  };
  const TCase cases[] = {
      {"Escape", TScriptedInteraction::Dismissed, false, true},
      {"No", IdNo, false, false},
      {"Yes", IdYes, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const fs::path& copy : CopiesIn(Folder)) fs::remove(copy);
    const fs::path leftFile = LeaveCopy(Folder, left);
    User.Questions.clear();
    User.YesNoAnswers.push_back(c.Answer);
    EXPECT_EQ(Window->OfferRecovery(), c.Recovered);
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_NE(User.Questions[0].Text.find("恢复上次未保存的网页？"), std::string::npos);
    EXPECT_NE(User.Questions[0].Text.find(PathToUtf8(page)), std::string::npos);
    EXPECT_EQ(fs::exists(leftFile), c.LeftStays);
    if (!c.Recovered) {
      EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, Template);
      EXPECT_TRUE(Window->FileName().empty());
      continue;
    }
    EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, left.Bytes);
    EXPECT_EQ(Window->FileName(), page);
    EXPECT_TRUE(Window->SourceEditor->GetModified());
    EXPECT_EQ(Window->GetTitle().utf8_string(), "首页.htm* - Quorvel");
    // The window keeps the page under its own copy at once.
    const auto copies = CopiesIn(Folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(DecodeRecoveryCopy(ReadAll(copies[0])), left);
    Choose(Window->SaveItem);
    EXPECT_EQ(ReadAll(page), left.Bytes);
    EXPECT_TRUE(CopiesIn(Folder).empty());
  }
}

// A Shift_JIS page that writes U+2235 as 87 9A (the NEC row, as the converter reads but does not
// write it) comes back showing the character, as Open shows it, not as two bytes without one:
// the copy records the codes the page uses.
TEST_F(RecoveryTest, ARecoveredPageReadsTheCodesItsBytesUse) {
  const std::string bytes = "<p>\x87\x9A</p>\r\n";
  TPageEncoding shiftJis = TPageEncoding::OfCharset("Shift_JIS");
  shiftJis.ChosenCodes = {"\x87\x9A"};
  LeaveCopy(Folder, {Pages.Path() / "sjis.htm", shiftJis, false, bytes});
  User.YesNoAnswers.push_back(IdYes);
  ASSERT_TRUE(Window->OfferRecovery());
  ASSERT_TRUE(User.Errors.empty()) << User.Errors[0].Text;
  EXPECT_EQ(Window->SourceEditor->GetText().utf8_string(), "<p>∵</p>\r\n");
  Choose(Window->SaveItem);
  EXPECT_EQ(ReadAll(Pages.Path() / "sjis.htm"), bytes);
}

// A recovered page whose file was changed on the disk after its copy's editor last read or wrote
// it: the user is told at once, and Save asks before it overwrites the newer file (No leaves the
// file and the page as they are). A file as the copy knew it, or one gone since, is saved without
// a word.
TEST_F(RecoveryTest, SaveAsksBeforeARecoveredPageOverwritesAFileChangedSince) {
  const fs::path page = Pages.Path() / PathFromUtf8("首页.htm");
  struct TCase {
    const char* Name;
    std::function<void(TRecoveryCopy&)> Since;  // what happened after the copy was made
    const char* Told;                           // in the message at recovery, and asked at Save
  };
  const TCase cases[] = {
      {"unchanged", [](TRecoveryCopy&) {}, nullptr},
      {"rewritten", [&](TRecoveryCopy&) { WritePage(page, "<p>newer, by another program</p>\r\n"); },
       "已在磁盘上被修改"},
      {"same size, later time",
       [&](TRecoveryCopy&) { fs::last_write_time(page, fs::last_write_time(page) + std::chrono::seconds(10)); },
       "已在磁盘上被修改"},
      {"copy of the first format", [](TRecoveryCopy& copy) { copy.FileStampKnown = false; }, "是否在磁盘上被修改过"},
      {"removed", [&](TRecoveryCopy&) { fs::remove(page); }, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const fs::path& copy : CopiesIn(Folder)) fs::remove(copy);
    WritePage(page, GbPage);
    TRecoveryCopy left{page, TPageEncoding{}, false, GbPage + "<p>unsaved</p>", FileStampOf(page)};
    ASSERT_TRUE(left.FileStamp.has_value());
    c.Since(left);
    LeaveCopy(Folder, left);
    const std::string onDisk = fs::exists(page) ? ReadAll(page) : std::string();
    User.Messages.clear();
    User.Questions.clear();
    User.YesNoAnswers.push_back(IdYes);
    ASSERT_TRUE(Window->OfferRecovery());
    EXPECT_TRUE(Window->SourceEditor->GetModified());
    if (c.Told == nullptr) {
      EXPECT_TRUE(User.Messages.empty());
    } else {
      ASSERT_EQ(User.Messages.size(), 1u);
      EXPECT_NE(User.Messages[0].find(c.Told), std::string::npos) << User.Messages[0];
      EXPECT_NE(User.Messages[0].find(PathToUtf8(page)), std::string::npos);
      User.YesNoAnswers.push_back(IdNo);
      Choose(Window->SaveItem);
      ASSERT_EQ(User.Questions.size(), 2u);
      EXPECT_NE(User.Questions[1].Text.find("覆盖"), std::string::npos);
      EXPECT_EQ(ReadAll(page), onDisk) << "the newer file was overwritten";
      EXPECT_TRUE(Window->SourceEditor->GetModified());
      User.YesNoAnswers.push_back(IdYes);
    }
    Choose(Window->SaveItem);
    EXPECT_EQ(ReadAll(page), left.Bytes);
    EXPECT_FALSE(Window->SourceEditor->GetModified());
    // Once written, the file is the window's own again: the next Save asks nothing.
    const std::size_t questions = User.Questions.size();
    Type("<p>more</p>");
    Choose(Window->SaveItem);
    EXPECT_EQ(User.Questions.size(), questions);
    EXPECT_EQ(ReadAll(page), left.Bytes + "<p>more</p>");
  }
}

#ifndef _WIN32
// Where the window cannot write its own copy of a recovered page (a full disk; here a file size
// limit below the copy's), the page still comes back whole: the title names it, the file
// changed since is told of and Save asks before overwriting it, the failure is noted, and the
// left copy stays on the disk, being the only one.
TEST_F(RecoveryTest, ARecoveredPageWhoseCopyCannotBeWrittenKeepsTheLeftCopyAndTheQuestion) {
  const fs::path page = Pages.Path() / PathFromUtf8("首页.htm");
  WritePage(page, GbPage);
  const TRecoveryCopy left{page, TPageEncoding{}, false, GbPage + "<p>unsaved</p>", FileStampOf(page)};
  const fs::path leftFile = LeaveCopy(Folder, left);
  const std::string newer = "<p>newer, by another program</p>\r\n";
  WritePage(page, newer);
  User.YesNoAnswers.push_back(IdYes);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit small{fs::file_size(leftFile) - 1, limit.rlim_max};
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool recovered = false;
  const std::string error = [&]() -> std::string {
    try {
      recovered = Window->OfferRecovery();
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }();
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(recovered);
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, left.Bytes);
  EXPECT_EQ(Window->GetTitle().utf8_string(), "首页.htm* - Quorvel");
  EXPECT_NE(Window->StatusBar->GetStatusText(0).utf8_string().find("无法保存恢复副本"), std::string::npos);
  EXPECT_EQ(DecodeRecoveryCopy(ReadAll(leftFile)), left) << "the only copy on the disk went";
  ASSERT_EQ(User.Messages.size(), 1u);
  EXPECT_NE(User.Messages[0].find("已在磁盘上被修改"), std::string::npos) << User.Messages[0];
  User.YesNoAnswers.push_back(IdNo);
  Choose(Window->SaveItem);
  EXPECT_EQ(ReadAll(page), newer) << "the newer file was overwritten without a question";
}
#endif

// The window's copy records the file as the window opened it, whatever happens to it later.
TEST_F(RecoveryTest, TheCopyRecordsTheFileAsTheWindowOpenedIt) {
  const fs::path page = Pages.Path() / PathFromUtf8("首页.htm");
  WritePage(page, GbPage);
  Open(page);
  const std::optional<TFileStamp> opened = FileStampOf(page);
  WritePage(page, "<p>newer, by another program</p>\r\n");
  Type("<p>typed</p>");
  ASSERT_TRUE(CopyCatchesUp());
  const auto copy = DecodeRecoveryCopy(ReadAll(CopiesIn(Folder).front()));
  ASSERT_TRUE(copy.has_value());
  EXPECT_TRUE(copy->FileStampKnown);
  EXPECT_EQ(copy->FileStamp, opened);
}

#ifndef _WIN32
// The real editor in a process of its own, with the state folder given, driven through the X
// server as a user drives it; killed when the test ends.
class TEditorProcess {
 public:
  TEditorProcess(const fs::path& state, const fs::path& page) : FPageName(page.filename().native()) {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v)
      if (std::string(*v).rfind("XDG_STATE_HOME=", 0) != 0) variables.emplace_back(*v);
    variables.push_back("XDG_STATE_HOME=" + state.native());
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = QUORVEL_EDITOR, arg = page.native();
    char* argv[] = {exe.data(), arg.data(), nullptr};
    if (posix_spawn(&FPid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) FPid = 0;
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
      Display* x = GDK_DISPLAY_XDISPLAY(display);
      Window root = None, child = None;
      int windowX = 0, windowY = 0;
      unsigned int mask = 0;
      FPointerKept = XQueryPointer(x, DefaultRootWindow(x), &root, &child, &FPointerX, &FPointerY, &windowX,
                                   &windowY, &mask);
    }
  }
  ~TEditorProcess() { Kill(); }
  TEditorProcess(const TEditorProcess&) = delete;
  TEditorProcess& operator=(const TEditorProcess&) = delete;

  // Waits for the window showing the page, moves it to x, y on the screen (so that it covers no other editor's),
  // clicks into the source, goes to the page's end and types text there.
  bool TypeAtEnd(const std::string& text, int x = 0, int y = 0) {
    std::string window;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.empty() && std::chrono::steady_clock::now() < deadline) {
      // Once the title names the page, the page is in the editor: nothing typed is replaced.
      window = Output("xdotool search --onlyvisible --pid " + std::to_string(FPid) + " --name '^" + FPageName +
                      " - Quorvel$' | head -n1");
      if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window.empty()) return false;
    // No window manager on the test display: the window is raised and given the focus directly.
    return Run("timeout 10 xdotool windowmove --sync " + window + " " + std::to_string(x) + " " + std::to_string(y)) &&
           Run("timeout 10 xdotool windowraise " + window) && Run("timeout 10 xdotool windowfocus --sync " + window) &&
           Run("timeout 10 xdotool mousemove --window " + window + " 200 150 click 1") &&
           Run("timeout 10 xdotool key --clearmodifiers ctrl+End") &&
           Run("timeout 20 xdotool type --delay 40 '" + text + "'");
  }
  void Kill() {
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = 0;
    // The focus was given to the editor's window and the pointer moved onto it; with no window
    // manager on the test display, the keys of the next tests would go where the pointer was
    // left. The focus goes back to following the pointer, and the pointer back to where it was.
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
      Display* x = GDK_DISPLAY_XDISPLAY(display);
      XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
      if (FPointerKept) XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, FPointerX, FPointerY);
      XFlush(x);
    }
  }
  bool Started() const { return FPid > 0; }

 private:
  int FPointerX = 0, FPointerY = 0;
  bool FPointerKept = false;
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
  static std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
      pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  std::string FPageName;
  pid_t FPid = 0;
};

// Waits up to limitMs, without running the toolkit, until done holds.
bool WaitFor(const std::function<bool()>& done, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST_F(RecoveryTest, AKilledEditorsPageComesBackByteForByteAtTheNextStart) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Encoding;
  };
  const TCase cases[] = {{"GB18030", GbPage, "GB18030"}, {"UTF-8", Utf8Page, "UTF-8"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path page = Pages.Path() / PathFromUtf8(std::string("网页-") + c.Name + ".htm");
    WritePage(page, c.Bytes);
    const std::string typed = "<p>typed before the kill</p>";
    {
      TEditorProcess editor(State.Path(), page);
      ASSERT_TRUE(editor.Started());
      ASSERT_TRUE(editor.TypeAtEnd(typed));
      std::this_thread::sleep_for(std::chrono::seconds(2));
      editor.Kill();
    }
    EXPECT_EQ(ReadAll(page), c.Bytes) << "the kill wrote the page";
    ASSERT_EQ(CopiesIn(Folder).size(), 1u);

    User.Questions.clear();
    User.YesNoAnswers.push_back(IdYes);
    ASSERT_TRUE(Window->OfferRecovery());
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_NE(User.Questions[0].Text.find(PathToUtf8(page)), std::string::npos);
    EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, c.Bytes + typed);
    EXPECT_EQ(Window->FileName(), page);
    EXPECT_TRUE(Window->SourceEditor->GetModified());
    EXPECT_EQ(Window->StatusBar->GetStatusText(1).utf8_string(), c.Encoding);
    Choose(Window->SaveItem);
    EXPECT_EQ(ReadAll(page), c.Bytes + typed);
    EXPECT_TRUE(CopiesIn(Folder).empty());
    EXPECT_TRUE(User.Errors.empty());
  }
}

TEST_F(RecoveryTest, TwoEditorsAtOnceKeepTheirCopiesApart) {
  const fs::path first = Pages.Path() / PathFromUtf8("甲.htm");
  const fs::path second = Pages.Path() / PathFromUtf8("乙.htm");
  WritePage(first, GbPage);
  WritePage(second, Utf8Page);
  // One after the other: a window that appears takes the keyboard from the one being typed in.
  TEditorProcess one(State.Path(), first);
  ASSERT_TRUE(one.TypeAtEnd("<p>one</p>", 0, 0));
  ASSERT_TRUE(WaitFor([&] { return CopiesIn(Folder).size() == 1; }, 10000));
  TEditorProcess two(State.Path(), second);
  ASSERT_TRUE(two.TypeAtEnd("<p>two</p>", 460, 380));
  ASSERT_TRUE(WaitFor([&] { return CopiesIn(Folder).size() == 2; }, 10000));

  // Both run: a start offers neither.
  EXPECT_FALSE(Window->OfferRecovery());
  EXPECT_TRUE(User.Questions.empty());

  fs::path twosCopy;
  for (const fs::path& copy : CopiesIn(Folder))
    if (DecodeRecoveryCopy(ReadAll(copy))->FileName == second) twosCopy = copy;
  ASSERT_FALSE(twosCopy.empty());
  const std::string twosBytes = ReadAll(twosCopy);

  one.Kill();
  User.YesNoAnswers.push_back(IdYes);
  ASSERT_TRUE(Window->OfferRecovery());
  EXPECT_EQ(Window->FileName(), first);
  EXPECT_EQ(Window->SourceEditor->GetFileText().Bytes, GbPage + "<p>one</p>");
  // The running editor's copy is untouched.
  EXPECT_EQ(ReadAll(twosCopy), twosBytes);
  EXPECT_EQ(DecodeRecoveryCopy(twosBytes)->Bytes, Utf8Page + "<p>two</p>");
}
#endif

}  // namespace
