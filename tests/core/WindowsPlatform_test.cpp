// What only the Windows side of the platform layer does: the ANSI code page, double-byte path
// names, the system's temporary and program paths, loading by full path, the shell launches and
// the system's error texts.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "ErrorOf.h"
#include "PlugInFolder.h"
#include "common/uCommon.h"
#include "platform/AnsiPath_win.h"
#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/QuorvelError.h"
#include "platform/Shell.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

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

TEST(WindowsPaths, TrailByteWithTheBackslashCodeIsNoDelimiter) {
  // "\x81\x5C" is one character in CP936; elsewhere 0x5C is a backslash of its own.
  const std::string path = "C:\\d\\\x81\x5C";
  EXPECT_EQ(AppDirOf(PathOfAnsi(path + "\\Quorvel.exe")), PathOfAnsi(path + "\\"));
}

// GetTempPathA takes the folder from TMP (then TEMP, ...); the variable is restored afterwards.
class TempPathTest : public testing::Test {
 protected:
  void SetUp() override {
    char saved[MAX_PATH * 4];
    const DWORD n = GetEnvironmentVariableA("TMP", saved, sizeof saved);
    if (n > 0 && n < sizeof saved) FSaved = saved;
    FHad = n > 0;
  }
  void TearDown() override { SetEnvironmentVariableA("TMP", FHad ? FSaved.c_str() : nullptr); }
  std::string FSaved;
  bool FHad = false;
};

TEST_F(TempPathTest, IsTheSystemsFolderWithOneTrailingBackslash) {
  TPlugInFolder folder;
  const std::string dir = folder.Dir() + "quorvel temp \xB2\xE2";  // "测" in CP936
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << GetLastError();
  for (const std::string& set : {dir, dir + "\\"}) {
    SetEnvironmentVariableA("TMP", set.c_str());
    EXPECT_EQ(AnsiOf(GetSystemTempPath()), dir + "\\") << set;
    EXPECT_EQ(AnsiOf(GetTempDir()), dir + "\\") << set;
  }
}

TEST(WindowsPaths, ExecutablePathIsTheFullPathOfThisProgram) {
  const std::string exe = AnsiOf(GetExecutablePath());
  ASSERT_GT(exe.size(), 3u);
  EXPECT_EQ(exe.substr(1, 2), ":\\") << exe;
  EXPECT_EQ(ApplicationTitleOf(exe), "quorvel_core_tests");
  const DWORD attributes = GetFileAttributesA(exe.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) << exe;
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

// ---- Shell -------------------------------------------------------------------------------

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Waits for the probe's report; empty when it never comes. The probe writes it whole, by rename.
std::string WaitForProbe(const std::string& report) {
  for (int i = 0; i < 300 && !Exists(report); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return Exists(report) ? LoadFileBytes(PathOfAnsi(report)).Bytes : std::string();
}

struct TLaunchCase {
  const char* Name;
  std::function<void(const std::string&)> Launch;
};

class ShellLaunch : public testing::TestWithParam<TLaunchCase> {};

TEST_P(ShellLaunch, StartsTheProgramAtAPathWithBlanksAndDoubleByteNames) {
  TPlugInFolder folder;
  // "外壳 测试" in CP936, Latin letters in CP1252: a valid name either way.
  const std::string dir = folder.Dir() + "\xCD\xE2\xBF\xC7 \xB2\xE2\xCA\xD4";
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << GetLastError();
  const std::string program = dir + "\\Shell Probe.exe";
  ASSERT_TRUE(CopyFileA(QUORVEL_SHELL_PROBE, program.c_str(), TRUE));

  GetParam().Launch(program);
  EXPECT_EQ(WaitForProbe(dir + "\\ShellProbe.txt"), program);
}

INSTANTIATE_TEST_SUITE_P(Windows, ShellLaunch,
                         testing::Values(TLaunchCase{"Open", [](const std::string& p) { ShellOpen(p, 0); }},
                                         TLaunchCase{"Run",
                                                     [](const std::string& p) { ShellRunProgram(p, 0); }}),
                         CaseName);

// ---- Files -------------------------------------------------------------------------------

std::string SystemText(DWORD error) {
  char text[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                 sizeof text, nullptr);
  std::string s = text;
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TEST(WindowsFiles, ErrorsNameThePathAndTheSystemsReason) {
  TPlugInFolder folder;
  const std::string missing = folder.Dir() + "missing.htm";
  EXPECT_EQ(ErrorOf([&] { LoadFileBytes(missing); }),
            "Cannot open file \"" + missing + "\". " + SystemText(ERROR_FILE_NOT_FOUND));
  const std::string inMissingFolder = folder.Dir() + "no such folder\\page.htm";
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(inMissingFolder, TPageText("x")); }),
            "Cannot create file \"" + inMissingFolder + "\". " + SystemText(ERROR_PATH_NOT_FOUND));
  const std::string readOnly = folder.Dir() + "read-only.htm";
  SaveFileBytes(readOnly, TPageText("old"));
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(readOnly, TPageText("new")); }),
            "Cannot create file \"" + readOnly + "\". " + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(LoadFileBytes(readOnly).Bytes, "old");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

#endif  // _WIN32
