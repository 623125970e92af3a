// The sample plug-ins that ship beside the editor: what the "插件" menu shows and what they do.
#include <gtest/gtest.h>

#include "PlugInFolder.h"
#include "platform/SystemPaths.h"
#include "plugins/HtmlMerge.h"
#include "plugins/PlugInHost.h"
#include "text/CodePage.h"

namespace {

// Runs the sample plug-ins through the same steps the editor's parts provide: the folder scan
// yields names, hints and file names, a host invokes a library with the selected text, and the
// pieces it returns are merged into a page. The menu test compares the whole list, so an added,
// missing or reordered plug-in fails it. Both tests skip unless the document code page is a
// Chinese one, because the expected texts hold Chinese.
TEST(SamplePlugIns, MenuInFileOrderWithChineseNamesAndHints) {
  if (DocumentCodePageName() != "GB18030" && DocumentCodePageName() != "CP936")
    GTEST_SKIP() << "Chinese text needs a Chinese code page; this system uses " << DocumentCodePageName();
  const std::vector<TPlugInInfo> found = ScanPlugIns(SamplePlugInDir());
  std::vector<std::string> menu;
  for (const TPlugInInfo& p : found)
    menu.push_back(DocumentToUtf8(p.Name) + " = " + DocumentToUtf8(p.Description) + " @ " + p.FileName);
  const std::string so = LibrarySuffix();
  EXPECT_EQ(menu, std::vector<std::string>({
                      "页面背景 = 给页面设置浅黄色背景 @ Background" + so,
                      "加粗 = 加粗选中的文字 @ Bold" + so,
                      "页脚 = 在页面末尾加入页脚 @ Footer" + so,
                      "插入链接 = 链接|把选中的网址变成超链接 @ Link" + so,
                      "样式表 = 样式表|在页面头部加入一段样式表 @ StyleSheet" + so,
                      "插入表格 = 表格|插入一个两行两列的表格，选中的文字放进第一格 @ Table" + so,
                  }));
}

// Each sample's result merged into a small page, with " x " selected (or nothing).
TEST(SamplePlugIns, EachChangesItsPartOfThePage) {
  if (DocumentCodePageName() != "GB18030" && DocumentCodePageName() != "CP936")
    GTEST_SKIP() << "Chinese text needs a Chinese code page; this system uses " << DocumentCodePageName();
  const std::string page = "<head>\r\n</head>\r\n<body>\r\n</body>\r\n";
  const struct {
    const char* File;
    // Bold and Background get " x " but their fragments hold "x" without the blanks.
    std::string Selected;
    bool Applied;
    std::string Fragment, Merged;
  } cases[] = {
      {"Bold", " x ", true, "<b>x</b>", page},
      {"Link", "", false, "", page},
      {"Link", "a.htm", true, "<a href=\"a.htm\">a.htm</a>", page},
      {"Background", " x ", true, "x", "<head>\r\n</head>\r\n<body bgcolor=\"#FFFFE0\">\r\n</body>\r\n"},
      {"Footer", "", true, "",
       "<head>\r\n</head>\r\n<body>\r\n<hr>\r\n<p><small>" + Utf8ToDocument("本页由 Quorvel 制作") +
           "</small></p>\r\n</body>\r\n"},
  };
  // One set of hosts serves every call below, and the lambda holds it by reference.
  TPlugInHosts hosts;
  const auto invoke = [&](const char* file, const std::string& selected) {
    return hosts.Invoke(SamplePlugInDir(), {"", "", std::string(file) + LibrarySuffix()}, 0, selected,
                        [](std::chrono::milliseconds, long) { return TWaitAnswer::Continue; });
  };
  for (const auto& c : cases) {
    const TPlugInResult r = invoke(c.File, c.Selected);
    EXPECT_EQ(r.Applied, c.Applied) << c.File;
    EXPECT_EQ(r.Fragment, c.Fragment) << c.File;
    // Link with nothing selected is not applied, so the Merged text of that row is never compared.
    // The fragment does not go into MergePieces, which is why Bold expects the page unchanged.
    if (r.Applied) {
      EXPECT_EQ(MergePieces(page, r.BodyTail, r.BodyAttributes, r.HeadTail), c.Merged) << c.File;
    }
  }
  // These two are checked only in part: how the style sheet starts, and one table cell.
  const TPlugInResult style = invoke("StyleSheet", "");
  EXPECT_TRUE(style.HeadTail.starts_with("<style type=\"text/css\">\r\n"));
  const TPlugInResult table = invoke("Table", "");
  EXPECT_NE(table.Fragment.find("<tr><td>" + Utf8ToDocument("单元格") + "</td>"), std::string::npos);
}

}  // namespace
