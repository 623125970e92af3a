// The plug-in host against the test plug-ins: the folder scan and the call of GetPlugInHTML.
#include "plugins/PlugInHost.h"

#include <gtest/gtest.h>

#include "PlugInFolder.h"
#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "plugins/HtmlMerge.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

// Shows an entry in a failure message.
void PrintTo(const TPlugInInfo& info, std::ostream* os) {
  *os << "{" << info.Name << ", " << info.Description << ", " << info.FileName << "}";
}

namespace {

std::string So(const std::string& name) { return name + LibrarySuffix(); }

// Runs f and returns the message of the TException it throws; fails when it throws none.
template <class TException, class F>
std::string MessageOf(F f) {
  try {
    f();
  } catch (const TException& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing thrown";
  return {};
}

// ---- Scan --------------------------------------------------------------------------------

TEST(ScanPlugIns, ListsLibraryFilesInCaseInsensitiveOrderAndNothingElse) {
  TPlugInFolder folder;
  folder.Add("Echo", So("zeta"));
  folder.Add("Counter", So("Alpha"));
  std::string upper = So("COPY");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  folder.Add("Echo", upper);
  folder.Add("Counter", So("beta"));
  folder.Add("Echo", So(".hidden"));
  folder.AddFile("notes.txt", "not a plug-in");
  folder.AddFile(So("Broken"), "text, not a library");
  folder.Add("Echo", "PlugInUpdate");
  folder.Add("Echo", So("Echo") + ".bak");
  folder.AddFolder(So("Folder"));
  folder.Add("Echo", So("Folder") + "/" + So("Inner"));
  folder.AddFolder("sub");
  folder.Add("Echo", "sub/" + So("Deep"));

  const std::string echoDescription = "Echoes the selection and the window handle";
  const std::vector<TPlugInInfo> expected = {
      {"Echo", echoDescription, So(".hidden")},
      {"Counter", "Counts its invocations", So("Alpha")},
      {"Counter", "Counts its invocations", So("beta")},
      {"Echo", echoDescription, upper},
      {"Echo", echoDescription, So("zeta")},
  };
  EXPECT_EQ(ScanPlugIns(folder.Dir()), expected);
}

TEST(ScanPlugIns, MissingOrEmptyFolderGivesNothing) {
  TPlugInFolder folder;
  EXPECT_TRUE(ScanPlugIns(folder.Dir()).empty());
  EXPECT_TRUE(ScanPlugIns(folder.Dir() + "absent" + PathDelimiter()).empty());
}

struct TScanCase {
  const char* PlugIn;
  bool Listed;
  std::string Name;  // when listed
};

const TScanCase ScanCases[] = {
    {"NoName", false, ""},
    {"NoDescription", false, ""},
    {"NoHtml", true, "NoHtml"},  // GetPlugInHTML is not asked for at the scan
    {"LongName", true, "<" + std::string(253, 'N') + ">"},
    {"NoNulName", false, ""},
    {"OverrunName", false, ""},
    {"OverrunDescription", false, ""},
    {"OverrunHtml", true, "OverrunHtml"},
    {"Pieces", true, "\xb2\xe2\xca\xd4 Pieces"},
};

class ScanCaseTest : public testing::TestWithParam<TScanCase> {};

TEST_P(ScanCaseTest, ListsOnlyPlugInsThatKeepTheQueryContract) {
  const TScanCase& c = GetParam();
  TPlugInFolder folder;
  const std::string file = folder.Add(c.PlugIn);
  const std::vector<TPlugInInfo> found = ScanPlugIns(folder.Dir());
  if (!c.Listed) {
    EXPECT_TRUE(found.empty());
    return;
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Name, c.Name);
  EXPECT_EQ(found[0].FileName, file);
}

INSTANTIATE_TEST_SUITE_P(Table, ScanCaseTest, testing::ValuesIn(ScanCases),
                         [](const auto& info) { return std::string(info.param.PlugIn); });

TEST(ScanPlugIns, CallsGetPlugInNameOnceEvenWithoutDescriptionAndReleasesOnlyItsOwnLoad) {
  TPlugInFolder folder;
  const std::string file = folder.Add("NoDescription");
  // Our own load keeps the library, and its globals, alive across the scan's load and release.
  const TDynamicLibrary library = TDynamicLibrary::Load(folder.Dir() + file);
  ASSERT_TRUE(library);
  const auto getName = library.Lookup<TGetPlugInName>(QUORVEL_GET_PLUGIN_NAME);
  ASSERT_NE(getName, nullptr);

  EXPECT_TRUE(ScanPlugIns(folder.Dir()).empty());

  char name[QUORVEL_NAME_SIZE];
  getName(name);
  EXPECT_STREQ(name, "calls:2");
}

// ---- Invocation --------------------------------------------------------------------------

class InvokeTest : public testing::Test {
 protected:
  TPlugInInfo Add(const std::string& plugIn) { return TPlugInInfo{plugIn, "", FFolder.Add(plugIn)}; }
  TPlugInResult Invoke(const TPlugInInfo& plugIn, std::string_view selection, std::uintptr_t window = 0) {
    return InvokePlugIn(FFolder.Dir(), plugIn, window, selection);
  }
  TPlugInFolder FFolder;
};

TEST_F(InvokeTest, ReturnsTheFourPiecesAsWritten) {
  const TPlugInInfo pieces = Add("Pieces");
  const std::string big(QUORVEL_HTML_SIZE - 1, 'a');
  const TPlugInResult r =
      Invoke(pieces, "\x7f <b>F</b>\r\n\x7f<p>tail</p>\r\n\x7f" + big + "\x7f\n<style>\r</style>\x7f");
  ASSERT_TRUE(r.Applied);
  EXPECT_EQ(r.Fragment, " <b>F</b>\r\n");
  EXPECT_EQ(r.BodyTail, "<p>tail</p>\r\n");
  EXPECT_EQ(r.BodyAttributes, big);
  EXPECT_EQ(r.HeadTail, "\n<style>\r</style>");

  const TPlugInResult empty = Invoke(pieces, "");
  EXPECT_TRUE(empty.Applied);
  EXPECT_EQ(empty.Fragment + empty.BodyTail + empty.BodyAttributes + empty.HeadTail, "");
}

TEST_F(InvokeTest, PassesTheTrimmedSelectionOrNullAndTheWindow) {
  const TPlugInInfo echo = Add("Echo");
  const struct {
    std::string Selected, Fragment;
  } cases[] = {
      {"abc", "[abc]"},
      {"  a b\r\n", "[a b]"},
      {"\r\n\t\x01x\x7f\x1f \x0b", "[x\x7f]"},
      {" \xa1\xa1\xb2\xe2 ", "[\xa1\xa1\xb2\xe2]"},  // bytes above 0x7F are text, never blanks
      {"", "NULL"},
      {" \t\r\n \r", "NULL"},
      {std::string("\0 \0", 3), "NULL"},
  };
  for (const auto& c : cases) {
    const TPlugInResult r = Invoke(echo, c.Selected, 4242);
    ASSERT_TRUE(r.Applied);
    EXPECT_EQ(r.Fragment, c.Fragment) << "selected: " << c.Selected;
    EXPECT_EQ(r.BodyTail, "4242");
  }
}

TEST_F(InvokeTest, ResultWithLowestByteZeroAppliesNothing) {
  for (const char* plugIn : {"False", "Result256"}) {
    const TPlugInResult r = Invoke(Add(plugIn), "x");
    EXPECT_FALSE(r.Applied) << plugIn;
    EXPECT_EQ(r.Fragment + r.BodyTail + r.BodyAttributes + r.HeadTail, "") << plugIn;
  }
}

TEST_F(InvokeTest, LibraryStaysLoadedSoItsGlobalsCountOnFromOneChoiceToTheNext) {
  const TPlugInInfo counter = Add("Counter");
  ScanPlugIns(FFolder.Dir());  // loads and releases: must not disturb the count
  EXPECT_EQ(Invoke(counter, "").Fragment, "1");
  EXPECT_EQ(Invoke(counter, "").Fragment, "2");
  ScanPlugIns(FFolder.Dir());
  EXPECT_EQ(Invoke(counter, "").Fragment, "3");
}

TEST_F(InvokeTest, UnloadableLibraryOrMissingGetPlugInHtmlGivesTheLoadError) {
  FFolder.AddFile(So("Broken"), "text, not a library");
  const TPlugInInfo unloadable[] = {
      Add("NoHtml"),
      {"Broken", "", So("Broken")},
      {"Gone", "", So("Gone")},
  };
  for (const TPlugInInfo& plugIn : unloadable)
    EXPECT_EQ(MessageOf<TPlugInLoadError>([&] { Invoke(plugIn, "x"); }), "插件加载错误!") << plugIn.FileName;
}

TEST_F(InvokeTest, ContractBreachDiscardsTheResultWithAMessageNamingThePlugIn) {
  const TPlugInInfo overrun = Add("OverrunHtml");
  const TPlugInInfo noNul = Add("NoNulPiece");
  EXPECT_EQ(MessageOf<TPlugInFaultError>([&] { Invoke(overrun, "x"); }),
            "插件“OverrunHtml”写出了缓冲区的边界，结果已丢弃");
  EXPECT_EQ(MessageOf<TPlugInFaultError>([&] { Invoke(noNul, "x"); }),
            "插件“NoNulPiece”返回的文本没有结束符，结果已丢弃");
}

TEST(PlugInFaultError, NameInDocumentCodePageIsShownInUtf8) {
  if (DocumentCodePageName() != "GB18030" && DocumentCodePageName() != "CP936")
    GTEST_SKIP() << "Chinese text needs a Chinese code page; this system uses " << DocumentCodePageName();
  EXPECT_EQ(TPlugInFaultError(PlugInOverrunText, "\xb2\xe2\xca\xd4").what(),
            std::string("插件“测试”写出了缓冲区的边界，结果已丢弃"));
}

// One plug-in application from the selection to the merged page, as the main window does it.
TEST_F(InvokeTest, PiecesFromAPlugInMergeIntoThePage) {
  const TPlugInResult r =
      Invoke(Add("Pieces"), "\x7f<b>x</b>\x7f<hr>\r\n\x7fid=\"p\"\x7f<style></style>\r\n\x7f");
  ASSERT_TRUE(r.Applied);
  const std::string page = "<html><head>\r\n</head>\r\n<body>" + r.Fragment + "\r\n</body></html>\r\n";
  EXPECT_EQ(
      MergePieces(page, r.BodyTail, r.BodyAttributes, r.HeadTail),
      "<html><head>\r\n<style></style>\r\n</head>\r\n<body id=\"p\"><b>x</b>\r\n<hr>\r\n</body></html>\r\n");
}

}  // namespace
