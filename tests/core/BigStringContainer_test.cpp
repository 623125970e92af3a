// The line container: its own list handed out for editing, copies taken in, the whole text.
#include "components/BigStringContainer.h"

#include <gtest/gtest.h>

namespace {

TEST(BigStringContainer, StringsIsTheContainersOwnList) {
  TBigStringContainer container;
  container.Strings().push_back("<html>");
  container.Strings().push_back("</html>");
  EXPECT_EQ(container.GetText(), "<html>\r\n</html>\r\n");
  container.Strings()[0] = "<HTML>";
  container.Strings().pop_back();
  EXPECT_EQ(container.GetText(), "<HTML>\r\n");
}

TEST(BigStringContainer, SetStringsCopiesAndReplacesEveryLine) {
  TBigStringContainer container(TStringList{"old 1", "old 2", "old 3"});
  TStringList lines{"a", "b"};
  container.SetStrings(lines);
  lines[0] = "changed";
  lines.push_back("added");
  EXPECT_EQ(container.Strings(), (TStringList{"a", "b"}));
  EXPECT_EQ(container.GetText(), "a\r\nb\r\n");
  container.SetStrings({});
  EXPECT_EQ(container.GetText(), "");
}

TEST(BigStringContainer, GetTextEndsEveryLineWithCrLfAndAltersNoLine) {
  EXPECT_EQ(TBigStringContainer().GetText(), "");
  EXPECT_EQ(TBigStringContainer(TStringList{""}).GetText(), "\r\n");
  EXPECT_EQ(TBigStringContainer(TStringList{"", ""}).GetText(), "\r\n\r\n");
  // Trailing and leading blanks, tabs and Chinese text stay as they are.
  EXPECT_EQ(TBigStringContainer(TStringList{"<body> ", "  \t", " <p>\xD6\xD0\xCE\xC4</p>"}).GetText(),
            "<body> \r\n  \t\r\n <p>\xD6\xD0\xCE\xC4</p>\r\n");
}

}  // namespace
