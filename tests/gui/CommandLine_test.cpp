// The files named on the command line: the first opens in the window as if chosen in the Open
// dialog, each further one in an editor of its own; a page that cannot be read is reported and the
// window keeps its new page.
#include "app/CommandLine.h"

#include <wx/app.h>
#include <wx/cmdargs.h>
#include <wx/menu.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "SystemText.h"
#include "TempFolder.h"
#include "common/MessageText.h"
#include "platform/SystemPaths.h"

namespace {

namespace fs = std::filesystem;

// A UTF-8 page with Chinese text: the editor holds it as it is on disk.
const std::string Page =
    "<html><head><meta charset=\"utf-8\"><title>首页</title></head>\r\n<body>欢迎光临</body></html>\r\n";

class CommandLineTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    fs::create_directory(Site);
    std::ofstream(Site / PathFromUtf8("首页.htm"), std::ios::binary) << Page;
  }
  // The editor started in folder with these arguments; the editors it starts are recorded.
  void Start(const fs::path& folder, const std::vector<fs::path>& arguments) {
    OpenCommandLineFiles(*Window, arguments, folder, [this](const fs::path& file) { Started.push_back(file); });
  }
  std::string Text() const { return Window->SourceEditor->GetFileText().Bytes; }

  TTempFolder Folder{"quorvel-cmdline-"};
  const fs::path Site = Folder.Path() / PathFromUtf8("网站 文件");
  std::vector<fs::path> Started;
};

TEST_F(CommandLineTest, ARelativeChineseNameInAFolderWithABlankOpensThePage) {
  Start(Site, {PathFromUtf8("首页.htm")});
  EXPECT_TRUE(User.Errors.empty());
  EXPECT_EQ(Text(), Page);
  EXPECT_EQ(Window->FileName(), Site / PathFromUtf8("首页.htm"));
  EXPECT_FALSE(Window->SourceEditor->GetModified());
  EXPECT_TRUE(Started.empty());

  // As if chosen in the Open dialog: the dialog proposes the name next time, and Save writes there.
  User.FileAnswers.push_back({false, {}});
  Choose(Window->OpenItem);
  ASSERT_EQ(User.FileDialogs.size(), 1u);
  EXPECT_EQ(User.FileDialogs[0].Proposed, Site / PathFromUtf8("首页.htm"));
  Window->SourceEditor->DocumentEnd();
  Window->SourceEditor->AddText("x");
  Choose(Window->SaveItem);
  std::ifstream saved(Site / PathFromUtf8("首页.htm"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), Page + "x");
}

TEST_F(CommandLineTest, AnAbsoluteNameOpensWhateverTheStartFolder) {
  Start(Folder.Path(), {Site / PathFromUtf8("首页.htm")});
  EXPECT_TRUE(User.Errors.empty());
  EXPECT_EQ(Text(), Page);
  EXPECT_EQ(Window->FileName(), Site / PathFromUtf8("首页.htm"));
}

TEST_F(CommandLineTest, APageThatCannotBeReadIsReportedAndTheNewPageStays) {
  struct TCase {
    const char* Name;
    fs::path Argument;
    std::string Error;  // the report's text; empty: any
  };
  const TCase cases[] = {
      {"missing", PathFromUtf8("不在 这里.htm"),
       AppendFullStop("Cannot open file \"" + PathToUtf8(Site / PathFromUtf8("不在 这里.htm")) + "\". " + SystemText(FileMissing))},
      {"a folder", ".", ""},
#ifndef _WIN32
      // A name made under another encoding: the report stays legible, the byte shown as U+FFFD.
      {"a name that is no UTF-8", fs::path("caf\xE9 \xE4\xB8\x8D.htm"),
       AppendFullStop("Cannot open file \"" + PathToUtf8(Site) + "/caf\uFFFD 不.htm\". " + SystemText(FileMissing))},
#endif
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    User.Errors.clear();
    Start(Site, {c.Argument});
    ASSERT_EQ(User.Errors.size(), 1u);
    if (!c.Error.empty()) {
      EXPECT_EQ(User.Errors[0].Text, c.Error);
    }
    EXPECT_EQ(Text(), Template);
    EXPECT_TRUE(Window->FileName().empty());
    EXPECT_TRUE(Started.empty());
  }
}

TEST_F(CommandLineTest, SeveralNamesOpenOneWindowEach) {
  const fs::path other = Folder.Path() / PathFromUtf8("其他.htm");
  Start(Site, {PathFromUtf8("首页.htm"), other, PathFromUtf8("子 目录/页.htm")});
  EXPECT_EQ(Text(), Page);
  EXPECT_EQ(Window->FileName(), Site / PathFromUtf8("首页.htm"));
  const std::vector<fs::path> expected = {other, Site / PathFromUtf8("子 目录/页.htm")};
  EXPECT_EQ(Started, expected);
}

TEST_F(CommandLineTest, NoNameLeavesTheNewPage) {
  Start(Site, {});
  EXPECT_TRUE(User.Errors.empty());
  EXPECT_EQ(Text(), Template);
  EXPECT_TRUE(Window->FileName().empty());
  EXPECT_TRUE(Started.empty());
}

#ifndef _WIN32
// The toolkit converts its copy of the arguments by the locale; the names the editor opens are
// the bytes main() was given, even those that are no text in any locale. What the toolkit took
// as its own options (GTK's --display, --name, ...) is no name, and "--" ends the options.
TEST(ProgramArguments, AreTheBytesMainWasGivenButTheToolkitsOptions) {
  struct TCase {
    std::vector<std::string> Given;    // main()'s arguments after the program's name
    std::vector<std::string> Toolkit;  // what the toolkit left of them, as it converted them
    std::vector<fs::path> Names;
  };
  const TCase cases[] = {
      {{"网站 文件/首页.htm", "caf\xE9.htm"}, {"网站 文件/首页.htm", "caf\u00E9.htm"}, {"网站 文件/首页.htm", "caf\xE9.htm"}},
      {{}, {}, {}},
      {{"--display=:5", "-首页.htm"}, {"-首页.htm"}, {"-首页.htm"}},
      {{"--display", ":5", "--name", "x", "caf\xE9.htm"}, {"caf\u00E9.htm"}, {"caf\xE9.htm"}},
      {{"caf\xE9.htm", "--name=x"}, {"caf?.htm"}, {"caf\xE9.htm"}},
      {{"--", "-a.htm", "--b.htm"}, {"--", "-a.htm", "--b.htm"}, {"-a.htm", "--b.htm"}},
      {{"a.htm", "--", "--"}, {"a.htm", "--", "--"}, {"a.htm", "--"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Given));
    std::vector<std::string> given = c.Given;
    given.insert(given.begin(), "quorvel");
    std::vector<char*> argv;
    for (std::string& argument : given) argv.push_back(argument.data());
    KeepProgramArguments(static_cast<int>(argv.size()), argv.data());
    std::vector<wxString> toolkit = {"quorvel"};
    for (const std::string& argument : c.Toolkit) toolkit.push_back(wxString::FromUTF8(argument));
    std::vector<const wchar_t*> toolkitArgv;
    for (const wxString& argument : toolkit) toolkitArgv.push_back(argument.wc_str());
    wxCmdLineArgsArray toolkitArgs;
    toolkitArgs.Init(static_cast<int>(toolkitArgv.size()), toolkitArgv.data());
    EXPECT_EQ(ProgramArguments(toolkitArgs), c.Names);
  }
  std::string program = "quorvel";
  char* none[] = {program.data()};
  KeepProgramArguments(1, none);
}
#endif

}  // namespace
