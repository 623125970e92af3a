// The text rules of hints and error reports.
#include "common/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct TTextCase {
  std::string Text;
  std::string Expected;
};

TEST(MessageText, TrimDropsBytesUpToCode32AtBothEnds) {
  const TTextCase cases[] = {
      {"  /tmp/ ", "/tmp/"},
      {"\t\r\n\x01\x1F abc def \0\x20"s, "abc def"},
      {" \t\n", ""},
      {"", ""},
      {"\x7F"
       "x\x7F",
       "\x7F"
       "x\x7F"},
      {"\xA1\xA1中\xA1\xA1", "\xA1\xA1中\xA1\xA1"},  // bytes above 127 are no blanks
  };
  for (const TTextCase& c : cases) EXPECT_EQ(Trim(c.Text), c.Expected) << testing::PrintToString(c.Text);
}

TEST(MessageText, GetLongHintIsTheTextAfterTheFirstBar) {
  const TTextCase cases[] = {
      {"打开|打开文件", "打开文件"},
      {"新建文件", "新建文件"},
      {"a|b|c", "b|c"},
      {"|long", "long"},
      {"short|", ""},
      {"", ""},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(GetLongHint(c.Text), c.Expected) << c.Text;
}

TEST(MessageText, AppendFullStopWhenTheLastCodeLiesAboveThatOfTheFullStop) {
  const TTextCase cases[] = {
      {"Stack already empty", "Stack already empty."},
      {"Cannot open file \"a.htm\". No such file", "Cannot open file \"a.htm\". No such file."},
      {"Done.", "Done."},
      {"a,", "a,"},  // ',' and '-' lie below '.'
      {"a-", "a-"},
      {"a/", "a/."},  // '/' lies just above it
      {"插件加载错误!", "插件加载错误!"},
      {"Stack already Empty!", "Stack already Empty!"},
      {"文件", "文件."},  // the last byte of a multibyte character counts as above
      // A full-width stop, "!" or "?" ends the sentence already (system messages on a Chinese
      // Windows end so).
      {"找不到路径。", "找不到路径。"},
      {"拒绝访问！", "拒绝访问！"},
      {"是否继续？", "是否继续？"},
      {"", ""},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(AppendFullStop(c.Text), c.Expected) << c.Text;
}

}  // namespace
