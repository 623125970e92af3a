// The checker's rules on recorded probes: the cases where a rule is easy to get wrong.
#include "tools/plugin-check/PlugInRules.h"

#include <gtest/gtest.h>

namespace {

TProbeBuffer Piece(std::string text) { return {std::move(text), true, true}; }

TCallProbe Returned(std::string fragment, std::string bodyTail, std::string attributes, std::string headTail) {
  TCallProbe probe;
  probe.Result = 1;
  probe.Pieces = {Piece(std::move(fragment)), Piece(std::move(bodyTail)), Piece(std::move(attributes)),
                  Piece(std::move(headTail))};
  return probe;
}

std::vector<TFinding> OneCall(const TCallProbe& probe) { return CheckCalls({MakeSelection("ASCII", "x")}, {probe}); }

struct TMarkerCase {
  TCallProbe Probe;
  const char* Expected;  // nullptr: no finding
};

class MarkerRule : public testing::TestWithParam<TMarkerCase> {};

// A marker in a piece counts only when a later step of the same merge inserts something there.
TEST_P(MarkerRule, FindsMarkersALaterStepActsOn) {
  const std::vector<TFinding> findings = OneCall(GetParam().Probe);
  if (GetParam().Expected == nullptr) {
    EXPECT_TRUE(findings.empty()) << findings.front().Text;
  } else {
    ASSERT_FALSE(findings.empty());
    EXPECT_NE(findings[0].Text.find(GetParam().Expected), std::string::npos) << findings[0].Text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, MarkerRule,
    testing::Values(TMarkerCase{Returned("</body>", "<p>", "", ""), "Fragment holds \"</body>\""},
                    TMarkerCase{Returned("</body>", "", "", ""), nullptr},
                    TMarkerCase{Returned("<body>", "", "id=1", ""), "Fragment holds \"<body\""},
                    TMarkerCase{Returned("", "<body", "id=1", ""), "BodyTail holds \"<body\""},
                    TMarkerCase{Returned("", "</body>", "", ""), nullptr},  // not searched again in its own step
                    TMarkerCase{Returned("", "", "title='</head>'", "<meta>"), "BodyAttributes holds \"</head>\""},
                    TMarkerCase{Returned("", "", "", "</head>"), nullptr}));  // nothing comes after HeadTail

TEST(CallRules, AFalseResultLeavesThePiecesUnread) {
  TCallProbe probe;
  probe.Result = 0;
  probe.Pieces[0] = {"xxxx", false, true};
  EXPECT_TRUE(OneCall(probe).empty());
}

TEST(CallRules, AnOverrunCountsEvenWithAFalseResult) {
  TCallProbe probe;
  probe.Result = 0;
  probe.Pieces = {Piece(""), Piece(""), Piece(""), Piece("")};
  probe.Pieces[3].GuardIntact = false;
  const std::vector<TFinding> findings = OneCall(probe);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_NE(findings[0].Text.find("wrote past the end of HeadTail"), std::string::npos);
}

TEST(CallRules, TheResultsLowestByteDecides) {
  const struct {
    std::uint32_t Result;
    const char* Expected;  // nullptr: no finding
    TFinding::TLevel Level = TFinding::Error;
  } cases[] = {
      {0x101, nullptr},  // lowest byte 1: true, as the editor reads it
      // A one-byte false with the register's undefined rest, or an int meant as true: a warning.
      {0x200, "left 0x200 in the result register, whose lowest byte, the one the editor reads, is 0", TFinding::Warning},
      {0xFF, "returned 255;"},
  };
  for (const auto& c : cases) {
    TCallProbe probe = Returned("", "", "", "");
    probe.Result = c.Result;
    const std::vector<TFinding> findings = OneCall(probe);
    if (c.Expected == nullptr) {
      EXPECT_TRUE(findings.empty()) << c.Result;
    } else {
      ASSERT_EQ(findings.size(), 1u) << c.Result;
      EXPECT_NE(findings[0].Text.find(c.Expected), std::string::npos) << findings[0].Text;
      EXPECT_EQ(findings[0].Level, c.Level) << findings[0].Text;
    }
  }
}

TEST(CallRules, OneFindingNamesEverySelectionItHappensWith) {
  const std::vector<TProbeSelection> selections = {MakeSelection("none", ""), MakeSelection("ASCII", "a"),
                                                   MakeSelection("Chinese", "\xC4\xE3")};
  TCallProbe crash;
  crash.End = {TProbeEnd::Crashed, 11, 0, {}};
  const TCallProbe angle = Returned("", "", ">", "");
  const std::vector<TFinding> findings = CheckCalls(selections, {angle, crash, angle});
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].Text.rfind("GetPlugInHTML with selection none, Chinese: BodyAttributes holds", 0), 0u)
      << findings[0].Text;
  EXPECT_EQ(findings[1].Text.rfind("GetPlugInHTML with selection ASCII: crashed with SIGSEGV", 0), 0u)
      << findings[1].Text;
}

TEST(SelectionTable, PassesWhatTheEditorPasses) {
  for (const TProbeSelection& selection : StandardSelections()) {
    if (selection.Label == "none" || selection.Label == "blanks only") {
      EXPECT_FALSE(selection.Passed);
    } else if (selection.Label == "blanks at the ends") {
      EXPECT_EQ(selection.Passed, "Hello");
    } else if (selection.Label == "9999 bytes") {
      EXPECT_EQ(selection.Passed->size(), 9999u);
    }
  }
}

TEST(QueryRules, AHintAfterTheBarIsShownAndAnEmptyOneWarned) {
  TQueryProbe probe;
  probe.HasName = probe.HasDescription = probe.HasHtml = true;
  probe.Name = Piece("Name");
  probe.Description = Piece("Short|");
  std::vector<TFinding> findings = CheckQuery(probe);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Level, TFinding::Warning);
  probe.Description = Piece("Short|Long text");
  findings = CheckQuery(probe);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], (TFinding{TFinding::Note, "the status bar shows the description's part after the first \"|\": "
                                                   "\"Long text\""}));
}

TEST(QueryRules, ACrashNamesTheExportThatRan) {
  TQueryProbe probe;
  probe.HasName = probe.HasDescription = probe.HasHtml = true;
  probe.Name = Piece("Name");
  probe.End = {TProbeEnd::Crashed, 6, 0, {}};
  const std::vector<TFinding> findings = CheckQuery(probe);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Text.rfind("GetPlugInDescription: crashed with SIGABRT", 0), 0u) << findings[0].Text;
}

// A PE file with just the headers, one section and an export table naming names.
std::string PeWithExports(std::uint16_t machine, const std::vector<std::string>& names) {
  std::string file(0x400, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  file[0] = 'M', file[1] = 'Z';
  put(0x3C, 0x40, 4);
  file.replace(0x40, 4, std::string("PE\0\0", 4));
  put(0x44, machine, 2);
  put(0x46, 1, 2);      // one section
  put(0x54, 0xE0, 2);   // size of the 32-bit optional header
  put(0x58, 0x10B, 2);  // its magic
  put(0x58 + 96, 0x1000, 4);  // export directory at RVA 0x1000
  const std::size_t section = 0x58 + 0xE0;
  put(section + 8, 0x200, 4), put(section + 12, 0x1000, 4), put(section + 16, 0x200, 4), put(section + 20, 0x200, 4);
  // Export directory at file offset 0x200: names at RVA 0x1040, strings from RVA 0x1080.
  put(0x200 + 24, static_cast<std::uint32_t>(names.size()), 4);
  put(0x200 + 32, 0x1040, 4);
  std::size_t text = 0x280;
  for (std::size_t i = 0; i < names.size(); ++i) {
    put(0x240 + 4 * i, static_cast<std::uint32_t>(0x1000 + text - 0x200), 4);
    file.replace(text, names[i].size(), names[i]);
    text += names[i].size() + 1;
  }
  return file;
}

TEST(LibraryFileRules, ADecoratedStdcallExportIsNamedWithItsFix) {
  const TLibraryFile own = ReadLibraryFile(PeWithExports(0x8664, {}));
  const TLibraryFile file =
      ReadLibraryFile(PeWithExports(0x14C, {"GetPlugInDescription", "GetPlugInName", "_GetPlugInHTML@24"}));
  EXPECT_EQ(file.Exports.size(), 3u);
  const std::vector<TFinding> findings = CheckLibraryFile(file, own);
  ASSERT_EQ(findings.size(), 1u);  // an i386 DLL is fine for a Windows editor: it has a host for each
  EXPECT_EQ(findings[0].Text, "exports _GetPlugInHTML@24 instead of GetPlugInHTML; link with -Wl,--kill-at (MinGW) or "
                              "list the name in a .def file (MSVC)");
}

TEST(LibraryFileRules, AnotherMachineOrFormatIsAnError) {
  std::string elf(64, '\0');
  elf.replace(0, 4, "\x7F" "ELF");
  elf[4] = 2, elf[5] = 1;
  elf[18] = 62;  // x86-64
  const TLibraryFile own = ReadLibraryFile(elf);
  elf[18] = static_cast<char>(183);  // AArch64
  ASSERT_EQ(CheckLibraryFile(ReadLibraryFile(elf), own).size(), 1u);
  EXPECT_EQ(CheckLibraryFile(ReadLibraryFile(elf), own)[0].Text.rfind("built for AArch64, but this editor runs x86-64", 0), 0u);
  EXPECT_EQ(CheckLibraryFile(ReadLibraryFile(PeWithExports(0x8664, {})), own).size(), 1u);
  EXPECT_TRUE(CheckLibraryFile(own, own).empty());
  // A 32-bit x86 library runs in the editor's i686 host, as an i386 DLL does on Windows.
  elf[4] = 1;
  elf[18] = 3;  // i386
  EXPECT_TRUE(CheckLibraryFile(ReadLibraryFile(elf), own).empty());
}

TEST(LibraryFileRules, ADamagedExportTableGivesNoNamesAndNoCrash) {
  std::string file = PeWithExports(0x14C, {"GetPlugInName"});
  file.resize(0x250);  // the name strings are cut off
  EXPECT_TRUE(ReadLibraryFile(file).Exports.empty());
  file[0x200 + 24] = '\xFF', file[0x200 + 25] = '\xFF';  // a huge name count
  EXPECT_TRUE(ReadLibraryFile(file).Exports.empty());
}

}  // namespace
