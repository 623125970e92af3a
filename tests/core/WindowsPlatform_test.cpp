// What only the Windows side of the platform layer does: the ANSI code page, paths with names
// outside it (wide calls throughout), the system's temporary and program paths, loading by full
// path, the shell launches, the system's error texts, and a failed replacement of a file.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ErrorOf.h"
#include "PlugInFolder.h"
#include "TempFolder.h"
#include "common/AppFolders.h"
#include "platform/DynamicLibrary.h"
#include "platform/HostProcess.h"
#include "platform/QuorvelError.h"
#include "platform/ReplaceFileCall.h"
#include "platform/Shell.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"
#include "plugins/PlugInHost.h"
#include "text/CodePage.h"
#include "text/PageEncoding.h"

namespace {

// The UTF-8 of the escape that carries byte b.
std::string Esc(unsigned char b) {
  const char32_t cp = EscapeBase + b;
  return {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
}

bool IsChineseAnsi() { return GetACP() == 936; }

// ---- ANSI code page ----------------------------------------------------------------------

TEST(AnsiCodePage, IsTheDocumentCodePage) {
  EXPECT_EQ(DocumentCodePageName(), "CP" + std::to_string(GetACP()));
  // The test run under Wine picks the code page through the locale and says which it expects.
  if (const char* expected = std::getenv("QUORVEL_EXPECT_ACP")) {
    EXPECT_EQ(std::to_string(GetACP()), expected);
  }
}

struct TAnsiCase {
  const char* Name;
  std::string Document;
  std::string Utf8;
};

const TAnsiCase Cp936Cases[] = {
    {"Chinese", "<p>\xB2\xE2\xCA\xD4</p>", "<p>测试</p>"},
    {"IdeographicSpace", "\xA1\xA1", "\u3000"},
    {"TrailByteIsBackslash", "\x81\x5C", "乗"},
    {"EuroAt80", "\x80", "€"},
    {"ByteFF", "\xFF", Esc(0xFF)},
    {"LeadAtEnd", "a\xB2", "a" + Esc(0xB2)},
    {"LeadBeforeBlank", "\xB2 x", Esc(0xB2) + " x"},
    {"Gb18030FourByteIsNoCharacterHere", "\x81\x30\x81\x30", Esc(0x81) + "0" + Esc(0x81) + "0"},
};

const TAnsiCase Cp1252Cases[] = {
    {"Accented", "caf\xE9", "café"},
    {"EuroAt80", "\x80", "€"},
    {"UnassignedByteIsItsC1Control", "\x81", "\u0081"},
    {"ChineseBytesAreLatinLetters", "\xB2\xE2", "²â"},
};

// A table of one code page; its cases are skipped on a system with another ANSI code page.
template <UINT CodePage>
class AnsiTable : public testing::TestWithParam<TAnsiCase> {
 protected:
  void Check() {
    if (GetACP() != CodePage)
      GTEST_SKIP() << "the table is for CP" << CodePage << ", this system uses CP" << GetACP();
    EXPECT_EQ(DocumentToUtf8(GetParam().Document), GetParam().Utf8);
    EXPECT_EQ(Utf8ToDocument(GetParam().Utf8), GetParam().Document);
  }
};
using Cp936Table = AnsiTable<936>;
using Cp1252Table = AnsiTable<1252>;

TEST_P(Cp936Table, DecodesAndEncodesBack) { Check(); }
TEST_P(Cp1252Table, DecodesAndEncodesBack) { Check(); }

const auto CaseName = [](const auto& info) { return std::string(info.param.Name); };
INSTANTIATE_TEST_SUITE_P(Windows, Cp936Table, testing::ValuesIn(Cp936Cases), CaseName);
INSTANTIATE_TEST_SUITE_P(Windows, Cp1252Table, testing::ValuesIn(Cp1252Cases), CaseName);

// A GB page on a system whose code page is 936 is read and written through GB18030 (54936): its
// four-byte codes are characters, in both directions; plug-ins keep the code page 936.
TEST(AnsiCodePage, GbPagesHoldGb18030FourByteCodes) {
  if (!IsChineseAnsi())
    GTEST_SKIP() << "the row is for the Chinese code page, this system uses CP" << GetACP();
  // Wine has no converter for 54936: there such pages stay in 936, as before.
  if (!IsValidCodePage(54936)) GTEST_SKIP() << "this system has no GB18030 converter (code page 54936)";
  const std::string page = "<p>\x81\x30\x81\x30\x95\x32\x82\x36\xD6\xD0</p>";
  const std::string shown = "<p>\u0080\U00020000中</p>";
  EXPECT_EQ(PageToUtf8(TPageText(page), TPageEncoding{}), shown);
  EXPECT_EQ(Utf8ToPage(shown, TPageEncoding{}).Bytes, page);
  EXPECT_EQ(DocumentCodePageName(), "CP936");
  EXPECT_EQ(DocumentToUtf8("\x81\x30"), Esc(0x81) + "0");
}

TEST(AnsiCodePage, CharacterOutsideItRaisesWithItsOffset) {
  // U+20000 has no encoding in any ANSI code page; in CP1252 neither has a Chinese character.
  const std::string text = IsChineseAnsi() ? "ab\U00020000" : "ab测";
  try {
    Utf8ToDocument(text);
    FAIL() << "nothing thrown";
  } catch (const TUnrepresentableCharError& e) {
    EXPECT_EQ(e.Offset, 2u);
    EXPECT_EQ(e.CodePoint, IsChineseAnsi() ? U'\U00020000' : U'测');
  }
}

// ---- Paths -------------------------------------------------------------------------------

namespace fs = std::filesystem;

// Names that must reach the file system as they are: Chinese, a character whose second CP936
// byte has the backslash's code (乗 = 81 5C), and characters no ANSI code page of a Chinese
// system can spell (Korean, Greek with an accent of its own). Each one is lost or garbled where
// a path goes through the ANSI code page or its UTF-8 bytes through an ANSI call.
const wchar_t* const ForeignNames[] = {L"首页", L"乗", L"한글 ῷ", L"网站 文件"};

// A fresh folder with a name from ForeignNames in it, removed afterwards.
class ForeignFolder : public testing::Test {
 protected:
  void SetUp() override {
    Root = fs::path(FPlugIns.Dir()) / L"网站 文件 한";
    fs::create_directories(Root);
  }
  // The names in folder, as the wide listing gives them.
  static std::vector<std::wstring> Names(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
  }
  TPlugInFolder FPlugIns;
  fs::path Root;
};

TEST(WindowsPaths, TrailByteWithTheBackslashCodeIsNoDelimiter) {
  // 乗 is 81 5C in CP936; a path is UTF-16 text, where no character hides a backslash.
  EXPECT_EQ(AppDirOf(L"C:\\d\\乗\\Quorvel.exe").wstring(), L"C:\\d\\乗\\");
  EXPECT_EQ(FolderOf(L"C:\\d\\乗.htm").wstring(), L"C:\\d");
  EXPECT_EQ(FolderOf(L"乗.htm").wstring(), L".");
}

TEST(WindowsPaths, TextOfAPathWithAnUnpairedSurrogateIsReadableNotAnError) {
  // NTFS names are UTF-16 units, paired or not; the text for a message must still come out.
  const fs::path odd = std::wstring(L"C:\\a\xD800" L"b\\首页.htm");
  EXPECT_EQ(PathToUtf8(odd), "C:\\a\xEF\xBF\xBD" "b\\首页.htm");
  EXPECT_EQ(PathFromUtf8("C:\\\xFF\\首页.htm").wstring(), L"C:\\\xFFFD\\首页.htm");
  const fs::path missing = fs::path(std::wstring(L"C:\\no such \xDC00 folder")) / L"首页.htm";
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(missing, "x"); }).rfind("Cannot create file \"C:\\no such \xEF\xBF\xBD", 0),
            0u);
}

// GetTempPathW takes the folder from TMP (then TEMP, ...); the variable is restored afterwards.
class TempPathTest : public ForeignFolder {
 protected:
  void SetUp() override {
    ForeignFolder::SetUp();
    wchar_t saved[MAX_PATH * 4];
    const DWORD n = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH * 4);
    if (n > 0 && n < MAX_PATH * 4) FSaved = saved;
    FHad = n > 0;
  }
  void TearDown() override { SetEnvironmentVariableW(L"TMP", FHad ? FSaved.c_str() : nullptr); }
  std::wstring FSaved;
  bool FHad = false;
};

TEST_F(TempPathTest, IsTheSystemsFolderWithOneTrailingBackslashAndEveryCharacter) {
  for (const wchar_t* name : ForeignNames) {
    const fs::path dir = Root / name;
    fs::create_directory(dir);
    for (const std::wstring& set : {dir.wstring(), dir.wstring() + L"\\"}) {
      SetEnvironmentVariableW(L"TMP", set.c_str());
      EXPECT_EQ(GetSystemTempPath().wstring(), dir.wstring() + L"\\");
      EXPECT_EQ(GetTempDir().wstring(), dir.wstring() + L"\\");
    }
  }
}

TEST(WindowsPaths, ExecutablePathIsTheFullPathOfThisProgram) {
  const fs::path exe = GetExecutablePath();
  ASSERT_GT(exe.native().size(), 3u);
  EXPECT_EQ(exe.native().substr(1, 2), L":\\") << exe;
  EXPECT_EQ(ApplicationTitleOf(exe), "quorvel_core_tests");
  EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
}

// ---- Libraries ---------------------------------------------------------------------------

TEST(WindowsLibraries, OnlyAFullPathIsLoaded) {
  TPlugInFolder folder;
  folder.Add("Echo");
  const std::string full = folder.Dir() + "Echo.dll";
  EXPECT_TRUE(TDynamicLibrary::Load(full));
  std::string forward = full;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  EXPECT_TRUE(TDynamicLibrary::Load(forward));
  // A bare or relative name would make the loader search the current folder and the PATH.
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Dir().c_str()));
  EXPECT_FALSE(TDynamicLibrary::Load("Echo.dll"));
  EXPECT_FALSE(TDynamicLibrary::Load(".\\Echo.dll"));
  SetCurrentDirectoryA(saved);
}

// ---- Plug-in hosts ------------------------------------------------------------------------

// A host inherits its channel and nothing else: a handle the editor made inheritable (as
// libraries inside it do) does not reach the plug-in.
// The host is picked by the machine type in the library's PE header: i386 and AMD64 each get the
// host of their bitness beside the editor, anything else none (it is left out of the menu).
TEST(WindowsPlugInHosts, HostIsPickedByTheLibrarysMachineType) {
  // A DOS stub whose PE header at 0x40 names machine, as far as the picking reads.
  const auto image = [](std::uint16_t machine, const char* signature = "PE") {
    std::string bytes(0x40, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    bytes += std::string(signature, 2) + std::string(2, '\0');
    bytes += static_cast<char>(machine & 0xFF);
    bytes += static_cast<char>(machine >> 8);
    return bytes;
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Host;  // nullptr: none
  };
  const TCase cases[] = {
      {"I386", image(0x014C), "quorvel-plugin-host-i686.exe"},
      {"Amd64", image(0x8664), "quorvel-plugin-host-x86_64.exe"},
      {"Arm64", image(0xAA64), nullptr},
      {"NoPeSignature", image(0x8664, "NE"), nullptr},
      {"NoMz", "\x7F" "ELF" + std::string(60, '\0'), nullptr},
      {"CutShort", image(0x8664).substr(0, 0x45), nullptr},
      {"Empty", "", nullptr},
  };
  const TTempFolder folder("quorvel-pe-");
  const std::filesystem::path beside = std::filesystem::path(GetExecutablePath()).parent_path();
  for (const TCase& c : cases) {
    const std::filesystem::path library = folder.Path() / (std::string(c.Name) + ".dll");
    SaveFileBytes(library, c.Bytes);
    EXPECT_EQ(HostProgramFor(library), c.Host != nullptr ? beside / c.Host : std::filesystem::path()) << c.Name;
  }
}

TEST(WindowsPlugInHosts, AnInheritableHandleOfTheEditorDoesNotReachThePlugIn) {
  TPlugInFolder folder;
  fs::copy_file(fs::path(QUORVEL_TEST_PLUGIN_DIR) / ".." / "ProbePlugIns" / "SetEvent.dll",
                fs::path(folder.Dir()) / "SetEvent.dll");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  TPlugInHosts hosts;
  const std::string said =
      hosts.Invoke(folder.Dir(), {"SetEvent", "", "SetEvent.dll"}, 0,
                   std::to_string(reinterpret_cast<std::uintptr_t>(event)),
                   [](std::chrono::milliseconds, long) { return TWaitAnswer::Continue; })
          .Fragment;
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the plug-in said: " << said;
  CloseHandle(event);
}

// Calls through a running host (one larger than the pipe holds, which the writer thread carries)
// and hosts lost to a crash and started afresh leave the editor no handle behind.
TEST(WindowsPlugInHosts, CallsAndLostHostsLeaveNoHandlesBehind) {
  TPlugInFolder folder;
  const TPlugInInfo echo{"Echo", "", folder.Add("Echo")};
  const TPlugInInfo crash{"NullDereference", "", folder.Add("NullDereference")};
  const auto keepWaiting = [](std::chrono::milliseconds, long) { return TWaitAnswer::Continue; };
  const std::string large(3 << 20, 'x');
  // The system gives a new handle the lowest free slot (Wine does not count handles): a handle
  // left open by each round pushes a new one further up.
  const auto handles = [] {
    const HANDLE probe = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(probe);
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(probe) / 4);
  };
  TPlugInHosts hosts;
  const auto round = [&] {
    // "[" and the selection, cut at the buffer's end.
    EXPECT_EQ(hosts.Invoke(folder.Dir(), echo, 0, large, keepWaiting).Fragment.size(), 9999U);
    EXPECT_THROW(hosts.Invoke(folder.Dir(), crash, 0, "x", keepWaiting), TPlugInCrashError);
  };
  round();  // what the process keeps once it has been done
  const DWORD before = handles();
  ASSERT_GT(before, 0U);
  for (int i = 0; i < 10; ++i) round();
  EXPECT_LE(handles(), before + 2) << "handles before: " << before;
}

// A host that stops reading leaves a request larger than the pipe half written, its writer
// thread blocked: stopping the call ends that host without hanging the editor, and the next call
// runs in a fresh host.
TEST(WindowsPlugInHosts, StoppingAHostThatNeverReadsALargeRequestEndsItAndTheNextCallWorks) {
  TPlugInFolder folder;
  fs::copy_file(fs::path(QUORVEL_TEST_PLUGIN_DIR) / ".." / "ProbePlugIns" / "SuspendMain.dll",
                fs::path(folder.Dir()) / "SuspendMain.dll");
  const TPlugInInfo probe{"SuspendMain", "", "SuspendMain.dll"};
  TPlugInHosts hosts;
  const auto keepWaiting = [](std::chrono::milliseconds, long) { return TWaitAnswer::Continue; };
  ASSERT_EQ(hosts.Invoke(folder.Dir(), probe, 0, "", keepWaiting).Fragment, "call 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the host's main thread is suspended
  const std::string large(3 << 20, 'x');
  EXPECT_THROW(hosts.Invoke(folder.Dir(), probe, 0, large,
                            [](std::chrono::milliseconds elapsed, long) {
                              return elapsed > std::chrono::milliseconds(500) ? TWaitAnswer::Stop
                                                                              : TWaitAnswer::Continue;
                            }),
               TPlugInStoppedError);
  EXPECT_EQ(hosts.Invoke(folder.Dir(), probe, 0, large, keepWaiting).Fragment, "call 1");
}

using ForeignLibraries = ForeignFolder;

TEST_F(ForeignLibraries, FolderAndLibraryNamesOutsideTheCodePageAreListedLoadedAndScanned) {
  for (const wchar_t* name : ForeignNames) {
    const fs::path dir = Root / name;
    const std::wstring file = std::wstring(name) + L".dll";
    fs::create_directory(dir);
    fs::copy_file(fs::path(QUORVEL_TEST_PLUGIN_DIR) / "Echo.dll", dir / file);

    const std::vector<fs::path> listed = ListLibraryFiles(dir);
    ASSERT_EQ(listed.size(), 1u) << dir;
    EXPECT_EQ(listed[0].wstring(), file);
    TDynamicLibrary library = TDynamicLibrary::Load(dir / listed[0]);
    EXPECT_NE(library.Lookup("GetPlugInName"), nullptr) << dir / file;
    // The scan takes the folder as the UTF-8 text of its path and gives the file name back so.
    const std::vector<TPlugInInfo> plugIns = ScanPlugIns(PathToUtf8(dir / ""));
    ASSERT_EQ(plugIns.size(), 1u) << dir;
    EXPECT_EQ(PathFromUtf8(plugIns[0].FileName).wstring(), file);
  }
}

// ---- Shell -------------------------------------------------------------------------------

// Waits for the probe's report; empty when it never comes. The probe writes it whole, by rename,
// but the name may be seen a moment before the file can be opened.
std::string WaitForProbe(const fs::path& report) {
  for (int i = 0; i < 300; ++i) {
    std::error_code error;
    if (fs::exists(report, error)) {
      try {
        return LoadFileBytes(report);
      } catch (const TQuorvelError&) {
        // still being put in place: try again
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

struct TLaunchCase {
  const char* Name;
  std::function<void(const std::string&)> Launch;
};

class ShellLaunch : public testing::TestWithParam<TLaunchCase> {};

TEST_P(ShellLaunch, StartsTheProgramAtAPathWithBlanksAndNamesOutsideTheCodePage) {
  TPlugInFolder folder;
  const fs::path dir = fs::path(folder.Dir()) / L"外壳 测试 한글";
  fs::create_directory(dir);
  const fs::path program = dir / L"Shell Probe 乗.exe";
  fs::copy_file(QUORVEL_SHELL_PROBE, program);

  GetParam().Launch(PathToUtf8(program));
  // The probe reports the path GetExecutablePath gives it, in UTF-8.
  EXPECT_EQ(WaitForProbe(dir / "ShellProbe.txt"), PathToUtf8(program));
}

INSTANTIATE_TEST_SUITE_P(Windows, ShellLaunch,
                         testing::Values(TLaunchCase{"Open", [](const std::string& p) { ShellOpen(p, 0); }},
                                         TLaunchCase{"Run",
                                                     [](const std::string& p) { ShellRunProgram(p, 0); }}),
                         CaseName);

// A file name given to a program reaches it as one argument, blanks and all, by the wide
// command line: the way the editor starts another editor for each further file it is given.
TEST(ShellLaunch, PassesAFileNameWithBlanksAndNamesOutsideTheCodePageWhole) {
  TPlugInFolder folder;
  const fs::path dir = fs::path(folder.Dir()) / L"外壳 参数";
  fs::create_directory(dir);
  const fs::path program = dir / L"Shell Probe.exe";
  fs::copy_file(QUORVEL_SHELL_PROBE, program);
  const fs::path page = fs::path(folder.Dir()) / L"网站 文件" / L"首页 한글.htm";

  ShellRunProgramWith(PathToUtf8(program), PathToUtf8(page), 0);
  EXPECT_EQ(WaitForProbe(dir / "ShellProbe.txt"), PathToUtf8(program));
  EXPECT_EQ(LoadFileBytes(dir / "ShellProbeArgument.txt"), PathToUtf8(page));
}

// ---- Files -------------------------------------------------------------------------------

using ForeignFiles = ForeignFolder;

TEST_F(ForeignFiles, SaveCreatesAndReplacesTheFileUnderItsOwnNameAndLoadReadsIt) {
  for (const wchar_t* name : ForeignNames) {
    const fs::path dir = Root / name;
    fs::create_directory(dir);
    const fs::path page = dir / (std::wstring(name) + L".htm");
    SaveFileBytes(page, "<p>\xCA\xD7\xD2\xB3</p>\r\n");  // creates
    SaveFileBytes(page, "<p>\xB5\xDA\xB6\xFE</p>\r\n");  // replaces
    EXPECT_EQ(Names(dir), std::vector<std::wstring>{page.filename().wstring()}) << page;
    EXPECT_EQ(LoadFileBytes(page), "<p>\xB5\xDA\xB6\xFE</p>\r\n") << page;
  }
}

// The system's text for an error as Windows or Wine gives it in the system's language.
struct TReasonCase {
  DWORD Error;
  std::vector<std::string> Chinese, English;
};
const TReasonCase Reasons[] = {
    {ERROR_FILE_NOT_FOUND, {"系统找不到指定的文件。", "找不到文件。"}, {"The system cannot find the file specified.", "File not found."}},
    {ERROR_PATH_NOT_FOUND, {"系统找不到指定的路径。", "找不到路径。"}, {"The system cannot find the path specified.", "Path not found."}},
    {ERROR_ACCESS_DENIED, {"拒绝访问。", "访问被拒绝。"}, {"Access is denied.", "Access denied."}},
};

// The message of error, checked against the system's texts for reason: the path in UTF-8 and a
// readable reason, never the code page's bytes (which the error box shows as nothing).
void ExpectMessage(const std::string& message, const std::string& start, DWORD error) {
  const TReasonCase& reason = *std::find_if(std::begin(Reasons), std::end(Reasons),
                                            [&](const TReasonCase& c) { return c.Error == error; });
  ASSERT_EQ(message.substr(0, start.size()), start) << message;
  const std::vector<std::string>& texts = IsChineseAnsi() ? reason.Chinese : reason.English;
  EXPECT_NE(std::find(texts.begin(), texts.end(), message.substr(start.size())), texts.end()) << message;
}

TEST_F(ForeignFiles, ErrorsNameThePathAndTheSystemsReasonInUtf8) {
  const fs::path missing = Root / L"首页.htm";
  const std::string shown = PathToUtf8(missing);
  ExpectMessage(ErrorOf([&] { LoadFileBytes(missing); }), "Cannot open file \"" + shown + "\". ",
                ERROR_FILE_NOT_FOUND);
  const fs::path inMissingFolder = Root / L"没有的文件夹" / L"首页.htm";
  ExpectMessage(ErrorOf([&] { SaveFileBytes(inMissingFolder, "x"); }),
                "Cannot create file \"" + PathToUtf8(inMissingFolder) + "\". ", ERROR_PATH_NOT_FOUND);
  const fs::path readOnly = Root / L"只读 乗.htm";
  SaveFileBytes(readOnly, "old");
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectMessage(ErrorOf([&] { SaveFileBytes(readOnly, "new"); }),
                "Cannot create file \"" + PathToUtf8(readOnly) + "\". ", ERROR_ACCESS_DENIED);
  EXPECT_EQ(LoadFileBytes(readOnly), "old");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A folder as long as a temporary name in it can no longer fit MAX_PATH (or longer than MAX_PATH
// itself): the page is either saved or the save ends in the usual error naming the page, never
// in a crash. The folders are made through the "\\?\" form so that Windows makes them too.
TEST_F(ForeignFiles, SaveIntoAFolderTooLongForATemporaryNameSavesOrSaysSo) {
  for (const std::size_t length : {std::size_t{MAX_PATH - 14}, std::size_t{MAX_PATH - 6}, std::size_t{MAX_PATH + 40}}) {
    std::wstring dir = Root.wstring();
    ASSERT_LT(dir.size() + 2, length) << Root;
    // Components of at most 100 characters: every file system takes those.
    while (dir.size() < length) {
      dir += L'\\';
      dir.append(std::min<std::size_t>(100, std::max<std::size_t>(length - dir.size(), 1)), L'd');
      CreateDirectoryW((L"\\\\?\\" + dir).c_str(), nullptr);
    }
    const fs::path page = fs::path(dir) / L"首页.htm";
    const std::string message = ErrorOf([&] { SaveFileBytes(page, "<p>x</p>\r\n"); });
    if (message == "(nothing thrown)") {
      EXPECT_EQ(LoadFileBytes(page), "<p>x</p>\r\n") << dir.size();
    } else {
      const std::string start = "Cannot create file \"" + PathToUtf8(page) + "\". ";
      EXPECT_EQ(message.rfind(start, 0), 0u) << message;
      EXPECT_GT(message.size(), start.size()) << "no reason given: " << message;
    }
  }
}

// A page with a second hard link: saving under one name changes the file both names stand for,
// as the save's contract says (such a file is written in place), instead of splitting them.
TEST_F(ForeignFiles, SaveOfAFileWithTwoNamesChangesTheFileBothNamesShow) {
  const fs::path page = Root / L"首页.htm";
  const fs::path other = Root / L"한글 ῷ.htm";
  SaveFileBytes(page, "old");
  ASSERT_TRUE(CreateHardLinkW(other.c_str(), page.c_str(), nullptr)) << GetLastError();
  SaveFileBytes(page, "new");
  EXPECT_EQ(LoadFileBytes(page), "new");
  EXPECT_EQ(LoadFileBytes(other), "new") << "the second name still shows the old text";
}

TEST_F(ForeignFiles, PrivateFileBesideAFolderAtItsFixedNameIsAFileOfItsOwn) {
  const fs::path fixed = Root / L"tmp852.htm";
  fs::create_directory(fixed);
  const fs::path first = SavePrivateFileBytes(fixed, "first");
  ASSERT_NE(first, fixed);
  EXPECT_EQ(first.parent_path(), Root);
  EXPECT_EQ(first.extension(), ".htm");
  EXPECT_EQ(LoadFileBytes(first), "first");
  EXPECT_TRUE(fs::is_directory(fixed));
  // The next save goes to a fresh name again and leaves the first alone.
  const fs::path second = SavePrivateFileBytes(fixed, "second");
  EXPECT_NE(second, first);
  EXPECT_EQ(LoadFileBytes(first), "first");
  EXPECT_EQ(LoadFileBytes(second), "second");
  // A free fixed name is written as it is.
  const fs::path free = Root / L"tmp853.htm";
  EXPECT_EQ(SavePrivateFileBytes(free, "x"), free);
  EXPECT_EQ(LoadFileBytes(free), "x");
}

// ReplaceFileW without a backup name can fail after the target has left its name: with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT the target is deleted, with ..._2 it has been renamed away.
// A test cannot bring that about, so a stand-in call leaves the file system as the system
// documents it and fails with that error.
struct TReplaceCase {
  const char* Name;
  DWORD Error;
  bool RemoveTarget, RenameTarget, BlockTargetName;
  bool Saved;           // the target holds the new text afterwards
  bool TempKept;        // the temporary file is still there, named in the message
};
const TReplaceCase ReplaceCases[] = {
    {"TargetDeletedThenMoved", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false, false, true, false},
    {"TargetRenamedThenMoved", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, false, true, false, true, false},
    {"TargetDeletedAndMoveFailsKeepsTheTemporaryFile", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false, true, false,
     true},
    {"SharingViolationLeavesTheTargetAsItWas", ERROR_SHARING_VIOLATION, false, false, false, false, false},
};

void PrintTo(const TReplaceCase& c, std::ostream* out) { *out << c.Name; }

const TReplaceCase* CurrentReplace = nullptr;

int FailingReplace(const wchar_t* replaced, const wchar_t* /*replacement*/) {
  const TReplaceCase& c = *CurrentReplace;
  if (c.RemoveTarget) DeleteFileW(replaced);
  if (c.RenameTarget) MoveFileW(replaced, (std::wstring(replaced) + L".renamed").c_str());
  if (c.BlockTargetName) CreateDirectoryW(replaced, nullptr);
  SetLastError(c.Error);
  return 0;
}

class FailedReplace : public testing::TestWithParam<TReplaceCase> {
 protected:
  void SetUp() override {
    CurrentReplace = &GetParam();
    FPrevious = SetReplaceFileCall(FailingReplace);
  }
  void TearDown() override { SetReplaceFileCall(FPrevious); }
  TReplaceFileCall FPrevious = nullptr;
};

TEST_P(FailedReplace, NeverLosesTheNewText) {
  const TReplaceCase& c = GetParam();
  TPlugInFolder folder;
  const fs::path dir = fs::path(folder.Dir()) / L"网站";
  fs::create_directory(dir);
  const fs::path page = dir / L"首页.htm";
  SaveFileBytes(page, "old");
  const std::string message = ErrorOf([&] { SaveFileBytes(page, "new text"); });

  if (c.Saved) {
    EXPECT_EQ(message, "(nothing thrown)");
    EXPECT_EQ(LoadFileBytes(page), "new text");
  } else if (!c.BlockTargetName) {
    EXPECT_EQ(LoadFileBytes(page), "old");
  }
  // Besides the page (and what the failure left there), only a kept temporary file remains.
  std::vector<fs::path> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.path() != page && entry.path() != fs::path(page).concat(".renamed")) others.push_back(entry.path());
  if (c.TempKept) {
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(LoadFileBytes(others[0]), "new text");
    EXPECT_NE(message.find("The new text is kept in \"" + PathToUtf8(others[0]) + "\"."), std::string::npos)
        << message;
  } else {
    EXPECT_TRUE(others.empty()) << others[0];
  }
  if (!c.Saved) {
    EXPECT_EQ(message.rfind("Cannot create file \"" + PathToUtf8(page) + "\". ", 0), 0u) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, FailedReplace, testing::ValuesIn(ReplaceCases), CaseName);

}  // namespace

#endif  // _WIN32
