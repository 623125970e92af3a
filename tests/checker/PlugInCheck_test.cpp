// quorvel-plugin-check run as an author runs it, on real libraries: the findings it prints and
// its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace {

struct TRun {
  std::string Output;
  int Status = -1;
};

TRun RunChecker(const std::string& arguments, const std::string& environment = {},
               const std::string& checker = QUORVEL_CHECKER) {
  TRun run;
  // Under AddressSanitizer the plug-in host hands fault signals back to their default action, so a
  // plug-in's crash ends it with its signal; other builds ignore the variable.
  FILE* pipe = popen((environment + " ASAN_OPTIONS=allow_user_segv_handler=1 " + checker + " " + arguments +
                      " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  std::size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.Output.append(chunk, got);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct TCheckCase {
  const char* Library;   // folder macro + file name
  const char* Expected;  // a finding the output holds; nullptr: no error line at all
  int Status;
  const char* Options = "";
};

class CheckerOnLibrary : public testing::TestWithParam<TCheckCase> {};

TEST_P(CheckerOnLibrary, ReportsTheBrokenRuleAndItsStatus) {
  const TCheckCase& row = GetParam();
  const TRun run = RunChecker(std::string(row.Options) + " " + row.Library);
  EXPECT_EQ(run.Status, row.Status) << run.Output;
  if (row.Expected == nullptr) {
    EXPECT_EQ(run.Output.find(": error:"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("keeps the plug-in contract"), std::string::npos) << run.Output;
  } else {
    EXPECT_NE(run.Output.find(row.Expected), std::string::npos) << run.Output;
  }
}

#define SAMPLE(name) QUORVEL_PLUGIN_DIR name ".so"
#define TEST_PLUGIN(name) QUORVEL_TEST_PLUGIN_DIR name ".so"
#define CHECKER_PLUGIN(name) QUORVEL_CHECKER_PLUGIN_DIR name ".so"

INSTANTIATE_TEST_SUITE_P(
    Samples, CheckerOnLibrary,
    testing::Values(TCheckCase{SAMPLE("Link"), nullptr, 0}, TCheckCase{SAMPLE("Bold"), nullptr, 0},
                    TCheckCase{SAMPLE("Table"), nullptr, 0}, TCheckCase{SAMPLE("Background"), nullptr, 0},
                    TCheckCase{SAMPLE("StyleSheet"), nullptr, 0}, TCheckCase{SAMPLE("Footer"), nullptr, 0}));

// Test plug-ins at the edges the contract allows: a 255-byte name, "&" and a tab in a name, a
// false result, a global counter.
INSTANTIATE_TEST_SUITE_P(
    AllowedEdges, CheckerOnLibrary,
    testing::Values(TCheckCase{TEST_PLUGIN("LongName"), nullptr, 0}, TCheckCase{TEST_PLUGIN("MarkedName"), nullptr, 0},
                    TCheckCase{TEST_PLUGIN("False"), nullptr, 0}, TCheckCase{TEST_PLUGIN("Counter"), nullptr, 0},
                    TCheckCase{TEST_PLUGIN("Pieces"), nullptr, 0},
                    TCheckCase{CHECKER_PLUGIN("MarkerAlone"), nullptr, 0},
                    // QUORVEL_FALSE in the result's one byte; what the wider register holds
                    // above it is left undefined by the calling convention (MSVC's "xor al, al"
                    // leaves it so too), and the editor reads only that byte.
                    TCheckCase{CHECKER_PLUGIN("NarrowedFalse"), nullptr, 0},
                    // The same register seen from an int result of 256: the author is warned
                    // that it reads as false, and nothing is broken.
                    TCheckCase{TEST_PLUGIN("Result256"),
                               "warning: GetPlugInHTML with every selection: left 0x100 in the result register", 0},
                    TCheckCase{CHECKER_PLUGIN("EmptyHint"), "warning: GetPlugInDescription: nothing follows the \"|\"", 0}));

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckerOnLibrary,
    testing::Values(
        TCheckCase{TEST_PLUGIN("NoName"), "error: does not export GetPlugInName;", 1},
        TCheckCase{TEST_PLUGIN("NoDescription"), "error: does not export GetPlugInDescription;", 1},
        TCheckCase{TEST_PLUGIN("NoHtml"), "error: does not export GetPlugInHTML;", 1},
        TCheckCase{TEST_PLUGIN("NoNulName"), "error: GetPlugInName: the name has no NUL within 256 bytes", 1},
        TCheckCase{TEST_PLUGIN("OverrunName"), "error: GetPlugInName: the name was written past the end", 1},
        TCheckCase{TEST_PLUGIN("OverrunDescription"),
                   "error: GetPlugInDescription: the description was written past the end", 1},
        TCheckCase{TEST_PLUGIN("EmptyName"), "error: GetPlugInName: the name is empty", 1},
        TCheckCase{TEST_PLUGIN("OverrunHtml"), "error: GetPlugInHTML with every selection: wrote past the end of BodyTail", 1},
        TCheckCase{TEST_PLUGIN("NoNulPiece"),
                   "error: GetPlugInHTML with every selection: HeadTail has no NUL within its 10000 bytes", 1},
        TCheckCase{TEST_PLUGIN("NotALibrary"), "error: not a library this system loads", 1},
        TCheckCase{CHECKER_PLUGIN("MissingSymbol"), "error: does not load: ", 1},
        // Its thread runs on after the scan releases it and ends the scan's host, which costs the
        // next library in the folder its place in the menu.
        TCheckCase{TEST_PLUGIN("../ProbePlugIns/ThreadAtLoad"),
                   "error: after its release (the editor's scan releases each library once it has its name): "
                   "crashed with SIG",
                   1},
        // Its name and description come back whole before it is released, so the crash of its
        // release is told as such, not as one of loading or GetPlugInName. (Under AddressSanitizer
        // the crash in the unloader ends the host with exit status 1, not with its signal.)
        TCheckCase{TEST_PLUGIN("../ProbePlugIns/CrashAtRelease"),
                   "error: after its release (the editor's scan releases each library once it has its name): ", 1},
        TCheckCase{CHECKER_PLUGIN("MarkerInFragment"),
                   "error: GetPlugInHTML with every selection: Fragment holds \"</head>\", so the editor also merges "
                   "HeadTail into it",
                   1},
        TCheckCase{CHECKER_PLUGIN("AngleInAttributes"), "BodyAttributes holds \">\"", 1},
        TCheckCase{CHECKER_PLUGIN("ResultTwo"), "error: GetPlugInHTML with every selection: returned 2;", 1},
        TCheckCase{CHECKER_PLUGIN("Utf8Name"),
                   "error: GetPlugInName: the name holds bytes that are no text in the document code page (GB18030) "
                   "at byte 2: AD;",
                   1},
        TCheckCase{CHECKER_PLUGIN("CrashOnChinese"),
                   "error: GetPlugInHTML with selection Chinese: crashed with SIGSEGV", 1},
        // Nothing selected but blanks reaches the plug-in as NULL.
        TCheckCase{CHECKER_PLUGIN("CrashOnNoSelection"),
                   "error: GetPlugInHTML with selection none, blanks only: crashed with SIGSEGV", 1},
        TCheckCase{CHECKER_PLUGIN("ExitInCall"),
                   "error: GetPlugInHTML with every selection: ended the process (exit status 3)", 1},
        TCheckCase{CHECKER_PLUGIN("Hang"), "error: GetPlugInHTML with every selection: did not return in time", 1,
                   "--timeout 0.3"},
        // The selection is read-only text: a plug-in that writes into it (strtok, say) breaks the
        // contract even though the copy it is handed hides it today.
        TCheckCase{CHECKER_PLUGIN("WritesSelection"),
                   "error: GetPlugInHTML with selection ASCII, Chinese, 9999 bytes, blanks at the ends: wrote into "
                   "Selection, which is read-only",
                   1},
        // Closing every descriptor closes the host's channel: the author is told so, not that the
        // plug-in was killed.
        TCheckCase{TEST_PLUGIN("CloseAllFiles"), "closed or wrote into the plug-in host's channel", 1}));

// The host is lost during the start-up questions: the finding names the step that lost it, and a
// library whose loading never finished is not also said to lack its exports.
TEST(CheckerOnLibrary, AHostLostDuringTheQuestionsNamesTheStepThatLostIt) {
  const struct {
    const char* Environment;
    const char* Library;
    const char* Expected;
  } cases[] = {
      {"QUORVEL_TEST_EXIT_AT_LOAD=1", TEST_PLUGIN("ExitAtLoad"), "error: loading: ended the process (exit status 4)"},
      {"QUORVEL_TEST_HANG_AT_LOAD=1", TEST_PLUGIN("HangAtLoad"), "error: loading: did not return in time"},
      // A sanitizer build of the test plug-ins ends this one with its own report, not SIGSEGV.
      {"", TEST_PLUGIN("CrashInName"), "error: GetPlugInName: "},
  };
  for (const auto& c : cases) {
    const TRun run = RunChecker("--timeout 0.3 " + std::string(c.Library), c.Environment);
    EXPECT_EQ(run.Status, 1) << run.Output;
    EXPECT_NE(run.Output.find(c.Expected), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("does not export"), std::string::npos) << run.Output;
  }
}

TEST(CheckerOnLibrary, AMissingFileIsAnErrorAndTheOthersAreStillChecked) {
  const TRun run = RunChecker(std::string(QUORVEL_TEST_PLUGIN_DIR) + "Missing.so " + SAMPLE("Bold"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Output.find("Missing.so: error: no such file"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("Bold.so: keeps the plug-in contract"), std::string::npos) << run.Output;
}

// The checker runs plug-ins in the host program beside it: without one, each library is an error
// of its own, and the checker neither passes it nor stops at the first.
TEST(CheckerOnLibrary, WithoutTheHostProgramEachLibraryIsAnError) {
  const std::filesystem::path alone = std::filesystem::path(testing::TempDir()) / "checker-alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(QUORVEL_CHECKER, alone / "quorvel-plugin-check",
                             std::filesystem::copy_options::overwrite_existing);
  const TRun run = RunChecker(SAMPLE("Bold") " " SAMPLE("Link"), {}, (alone / "quorvel-plugin-check").string());
  std::filesystem::remove_all(alone);
  EXPECT_EQ(run.Status, 1) << run.Output;
  for (const char* name : {"Bold.so: error: cannot be run:", "Link.so: error: cannot be run:"})
    EXPECT_NE(run.Output.find(name), std::string::npos) << run.Output;
}

// A page file in a folder of the test's own, gone with it when the test ends.
struct TPageFile {
  explicit TPageFile(const std::string& bytes) { std::ofstream(Path, std::ios::binary) << bytes; }
  TTempFolder Folder{"quorvel-checker-page-"};
  const std::string Path = (Folder.Path() / "page.htm").string();
};

TEST(CheckerMerge, PrintsThePageAfterOneStepWithTheSelectionReplaced) {
  const TPageFile page("<html><head></head>\n<body>Hi there\n</body></html>");
  const TRun run = RunChecker("--merge " + page.Path + " --select there " SAMPLE("Bold"));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Output, "<html><head></head>\r\n<body>Hi <b>there</b>\r\n</body></html>\r\n");
}

TEST(CheckerMerge, AllFourPiecesGoWhereTheEditorPutsThem) {
  // Pieces returns the pieces the selection spells out, each behind a DEL byte.
  const TPageFile page("<head></head><body>\x7F" "F\x7F" "T\x7F" "a=1\x7F" "H\x7F</body>");
  const TRun run = RunChecker("--merge " + page.Path + " --select \"$(printf '\\177F\\177T\\177a=1\\177H\\177')\" " +
                              TEST_PLUGIN("Pieces"));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Output, "<head>H</head><body a=1>FT</body>\r\n");
}

TEST(CheckerMerge, AUtf8PageCrossesToTheCodePageAndBack) {
  // Footer hands the selection back and adds a GB18030 line; in a UTF-8 page both arrive as UTF-8.
  const TPageFile page("<meta charset=\"utf-8\"><body>\xE4\xBD\xA0</body>");
  const TRun run = RunChecker("--merge " + page.Path + " --select \"$(printf '\\344\\275\\240')\" " + SAMPLE("Footer"));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Output,
            "<meta charset=\"utf-8\"><body>\xE4\xBD\xA0<hr>\r\n"
            "<p><small>\xE6\x9C\xAC\xE9\xA1\xB5\xE7\x94\xB1 Quorvel \xE5\x88\xB6\xE4\xBD\x9C</small></p>\r\n</body>\r\n");
}

// What a plug-in prints goes where the checker's own output goes unless the checker keeps it
// apart: the page that --merge prints and the report lines must hold the checker's bytes only.
TEST(CheckerMerge, WhatThePlugInPrintsStaysOutOfThePageAndTheReport) {
  const TPageFile page("<html><body>Hi</body></html>");
  const TRun merged = RunChecker("--merge " + page.Path + " --select Hi " TEST_PLUGIN("Prints"));
  EXPECT_EQ(merged.Status, 0);
  EXPECT_EQ(merged.Output, "<html><body>printed</body></html>\r\n");

  const TRun report = RunChecker(TEST_PLUGIN("Prints"));
  EXPECT_EQ(report.Output.find("plug-in output"), std::string::npos) << report.Output;
  EXPECT_EQ(report.Output.find('\x07'), std::string::npos) << report.Output;
}

// The text to select is found as characters of the page, not as bytes: in a GB18030 page the
// second byte of a character can be an ASCII letter, and a Chinese text typed on a UTF-8
// terminal is the same characters as the page's GB18030 bytes.
TEST(CheckerMerge, TheTextToSelectIsFoundAsCharactersOfThePage) {
  const struct {
    std::string Page, Select, Expected;
  } cases[] = {
      // "\x81\x41" is one character whose second byte is "A": the plain "A" after it is the one
      // to select.
      {"<body>\x81\x41 A</body>", "A", "<body>\x81\x41 <b>A</b></body>\r\n"},
      // "你好" in GB18030, selected as the UTF-8 an author types.
      {"<body>\xC4\xE3\xBA\xC3</body>", "\xE4\xBD\xA0\xE5\xA5\xBD", "<body><b>\xC4\xE3\xBA\xC3</b></body>\r\n"},
  };
  for (const auto& c : cases) {
    const TPageFile page(c.Page);
    const TRun run = RunChecker("--merge " + page.Path + " --select '" + c.Select + "' " SAMPLE("Bold"));
    EXPECT_EQ(run.Status, 0) << c.Select;
    EXPECT_EQ(run.Output, c.Expected) << c.Select;
  }
}

TEST(CheckerMerge, APlugInThatCrashesPrintsNoPage) {
  const TPageFile page(std::string("<body>\xC4\xE3</body>"));
  const TRun run = RunChecker("--merge " + page.Path + " --select \"$(printf '\\304\\343')\" " + CHECKER_PLUGIN("CrashOnChinese"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Output, "");
}

TEST(CheckerMerge, APageThatCannotBeReadIsAnErrorNotAnEmptyPage) {
  const TRun run = RunChecker("--merge " + testing::TempDir() + "no-such-page.htm " + SAMPLE("Bold"));
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Output, "");
}

TEST(CheckerUsage, WrongArgumentsGiveStatusTwo) {
  for (const char* arguments : {"", "--merge", "--select x " SAMPLE("Bold"), "--timeout 0 " SAMPLE("Bold"),
                                "--merge page.htm a.so b.so"})
    EXPECT_EQ(RunChecker(arguments).Status, 2) << arguments;
}

}  // namespace
