// The line container: its own list handed out for editing, copies taken in, the whole text.
#include "common/TemplateText.h"

#include <gtest/gtest.h>

namespace {

TEST(TemplateText, StringsIsTheContainersOwnList) {
  TTemplateText container;
  container.Strings().push_back("<html>");
  container.Strings().push_back("</html>");
  EXPECT_EQ(container.GetText(), "<html>\r\n</html>\r\n");
  container.Strings()[0] = "<HTML>";
  container.Strings().pop_back();
  EXPECT_EQ(container.GetText(), "<HTML>\r\n");
}

TEST(TemplateText, SetStringsCopiesAndReplacesEveryLine) {
  TTemplateText container(TStringList{"old 1", "old 2", "old 3"});
  TStringList lines{"a", "b"};
  container.SetStrings(lines);
  lines[0] = "changed";
  lines.push_back("added");
  EXPECT_EQ(container.Strings(), (TStringList{"a", "b"}));
  EXPECT_EQ(container.GetText(), "a\r\nb\r\n");
  container.SetStrings({});
  EXPECT_EQ(container.GetText(), "");
}

TEST(TemplateText, GetTextEndsEveryLineWithCrLfAndAltersNoLine) {
  EXPECT_EQ(TTemplateText().GetText(), "");
  EXPECT_EQ(TTemplateText(TStringList{""}).GetText(), "\r\n");
  EXPECT_EQ(TTemplateText(TStringList{"", ""}).GetText(), "\r\n\r\n");
  // Trailing and leading blanks, tabs and Chinese text stay as they are.
  EXPECT_EQ(TTemplateText(TStringList{"<body> ", "  \t", " <p>\xD6\xD0\xCE\xC4</p>"}).GetText(),
            "<body> \r\n  \t\r\n <p>\xD6\xD0\xCE\xC4</p>\r\n");
}

}  // namespace
