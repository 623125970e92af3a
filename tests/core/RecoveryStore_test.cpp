// Recovery copies: their file format, the copy made from the editor's text, and the store that
// keeps each editor's copy apart and finds those of editors that ended.
#include "common/RecoveryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/FileLock.h"
#include "platform/SystemPaths.h"
#include "text/CodePage.h"
#include "text/PageEncoding.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "中文" in GB18030 and in UTF-8.
const std::string GbChinese = "\xd6\xd0\xce\xc4";
const std::string Utf8Chinese = "\xe4\xb8\xad\xe6\x96\x87";

TEST(RecoveryCopy, EveryFieldComesBackAsItWas) {
  const std::vector<TRecoveryCopy> copies = {
      {PathFromUtf8("/网页/首页 1.htm"), TPageEncoding{}, false, "<p>" + GbChinese + "</p>\r\n",
       TFileStamp{1765000000123456789, 4096}},
      {PathFromUtf8("/old.htm"), TPageEncoding{}, false, "a", TFileStamp{-116444736000000000, 0}},
      {{}, TPageEncoding{TPageEncoding::Utf8Bom, {}, false}, false, "\xef\xbb\xbf" "a\r\n"},
      {PathFromUtf8("a\nname 3\n.htm"), TPageEncoding::OfCharset("windows-1252"), true, Utf8Chinese},
      {PathFromUtf8("u.htm"), TPageEncoding{TPageEncoding::Utf16Le, {}, true}, false, "\xff\xfe<\0"s},
      {PathFromUtf8("z.htm"), TPageEncoding{TPageEncoding::Utf16Be, {}, false}, false, "page 9\n\0\r\n"s},
      {{}, TPageEncoding{TPageEncoding::Utf8, {}, false}, false, ""},
      {PathFromUtf8("/unknown.htm"), TPageEncoding{}, false, "b", std::nullopt, false},
      {PathFromUtf8("/sjis.htm"),
       TPageEncoding{TPageEncoding::Charset, "Shift_JIS", false, {"\x87\x9A", "\xFA\x5B"}}, false,
       "<p>\x87\x9A\xFA\x5B</p>"},
  };
  for (const TRecoveryCopy& copy : copies) {
    const std::optional<TRecoveryCopy> back = DecodeRecoveryCopy(EncodeRecoveryCopy(copy));
    ASSERT_TRUE(back.has_value()) << PathToUtf8(copy.FileName);
    EXPECT_EQ(*back, copy) << PathToUtf8(copy.FileName);
  }
}

TEST(RecoveryCopy, AFileNotWholeIsNoCopy) {
  const std::string whole = EncodeRecoveryCopy(
      {PathFromUtf8("/p.htm"), TPageEncoding{}, false, "<html>\r\n" + GbChinese, TFileStamp{1765000000, 12}});
  // Cut short anywhere, as by a power loss in the middle of a write that was not atomic.
  for (std::size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(DecodeRecoveryCopy(std::string_view(whole).substr(0, length))) << length;
  EXPECT_FALSE(DecodeRecoveryCopy(whole + "x"));
  std::string otherKind = whole;
  otherKind.replace(otherKind.find("codepage"), 8, "ebcdic!!");
  EXPECT_FALSE(DecodeRecoveryCopy(otherKind));
  EXPECT_FALSE(DecodeRecoveryCopy("Quorvel recovery copy 4\n" + whole.substr(whole.find('\n') + 1)));
  // A length beyond the file, the largest one included (one more than it is 0), with the next
  // field where the value should be.
  for (const std::string length : {"999999999999", "18446744073709551615", "18446744073709551616"}) {
    std::string badLength = whole;
    const std::string field = "name 6\n/p.htm\n";
    badLength.replace(badLength.find(field), field.size(), "name " + length + "\n");
    EXPECT_FALSE(DecodeRecoveryCopy(badLength)) << length;
  }
  // The copy with the field name's value (its length line and its text) replaced by value.
  const auto withField = [&whole](const std::string& name, const std::string& value) {
    std::string copy = whole;
    const std::size_t at = copy.find(name + " ");
    copy.replace(at, copy.find('\n', copy.find('\n', at) + 1) - at,
                 name + " " + std::to_string(value.size()) + "\n" + value);
    return copy;
  };
  for (const char* codes : {"8", "879", "87 ", " 87", "87  9A", "8G", "879A81E6FA"})
    EXPECT_FALSE(DecodeRecoveryCopy(withField("codes", codes))) << codes;
  for (const char* stamp : {"1765000000", "1765000000 ", " 12", "x 12", "1765000000 12x", "1765000000  12", "??"})
    EXPECT_FALSE(DecodeRecoveryCopy(withField("file", stamp))) << stamp;
}

// A Shift_JIS page that writes U+2235 as 87 9A (not the converter's 81 E6) and holds a typed
// character it cannot: the copy keeps the typed text, and the page recovered from it still writes
// 87 9A once the character is gone. A copy of the second format, which did not keep the codes,
// takes them from its bytes, as Open does.
TEST(RecoveryCopy, KeepsTheCodesThePageUsesForCharactersWithSeveral) {
  TPageEncoding shiftJis = TPageEncoding::OfCharset("Shift_JIS");
  shiftJis.ChosenCodes = {"\x87\x9A"};
  const TRecoveryCopy copy = MakeRecoveryCopy("<p>\u2235\uD55C</p>", shiftJis, PathFromUtf8("/sjis.htm"));
  ASSERT_TRUE(copy.Utf8Text);
  const std::optional<TRecoveryCopy> back = DecodeRecoveryCopy(EncodeRecoveryCopy(copy));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(Utf8ToPage("<p>\u2235</p>", back->Encoding).Bytes, "<p>\x87\x9A</p>");

  const std::optional<TRecoveryCopy> second = DecodeRecoveryCopy(
      "Quorvel recovery copy 2\nname 9\n/sjis.htm\nfile 0\n\nencoding 7\ncharset\ncharset 9\nShift_JIS\n"
      "marked 1\n0\nform 4\npage\npage 9\n<p>\x87\x9A</p>\n");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->Encoding, shiftJis);
}

// Copies that editors before the file's stamp left are still offered, with the stamp unknown.
TEST(RecoveryCopy, ACopyOfTheFirstFormatIsReadWithoutAStamp) {
  const std::optional<TRecoveryCopy> copy = DecodeRecoveryCopy(
      "Quorvel recovery copy 1\nname 6\n/p.htm\nencoding 8\ncodepage\ncharset 0\n\nmarked 1\n0\nform 4\npage\n"
      "page 3\nabc\n");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->FileName, PathFromUtf8("/p.htm"));
  EXPECT_EQ(copy->Bytes, "abc");
  EXPECT_FALSE(copy->FileStamp.has_value());
  EXPECT_FALSE(copy->FileStampKnown);
  // Written again in the current format, it still says the stamp is not known.
  EXPECT_EQ(DecodeRecoveryCopy(EncodeRecoveryCopy(*copy)), copy);
}

TEST(RecoveryCopy, HoldsThePageAsItsFileWouldOrTheTypedTextWhenItsEncodingCannot) {
  struct TCase {
    const char* Name;
    std::string Utf8;
    TPageEncoding Encoding;
    bool Utf8Text;
    std::string Bytes;
  };
  // A Chinese document code page stores the Chinese; another cannot, and the typed text is kept.
  const bool gbCodePage = DocumentToUtf8(GbChinese) == Utf8Chinese;
  const TCase cases[] = {
      {"code page", "<p>" + Utf8Chinese + "\n</p>", TPageEncoding{}, !gbCodePage,
       "<p>" + (gbCodePage ? GbChinese : Utf8Chinese) + "\r\n</p>"},
      {"utf-8", "a\rb" + Utf8Chinese, TPageEncoding{TPageEncoding::Utf8, {}, false}, false, "a\r\nb" + Utf8Chinese},
      {"utf-8 bom", "a\n", TPageEncoding{TPageEncoding::Utf8Bom, {}, false}, false, "\xef\xbb\xbf" "a\r\n"},
      {"utf-16le", "a\n", TPageEncoding{TPageEncoding::Utf16Le, {}, true}, false, "\xff\xfe" "a\0\r\0\n\0"s},
      {"windows-1252 with Chinese typed", "caf\xc3\xa9 " + Utf8Chinese + "\n",
       TPageEncoding::OfCharset("windows-1252"), true, "caf\xc3\xa9 " + Utf8Chinese + "\r\n"},
  };
  for (const TCase& c : cases) {
    const TRecoveryCopy copy = MakeRecoveryCopy(c.Utf8, c.Encoding, PathFromUtf8("/页.htm"));
    EXPECT_EQ(copy.Utf8Text, c.Utf8Text) << c.Name;
    EXPECT_EQ(copy.Bytes, c.Bytes) << c.Name;
    EXPECT_EQ(copy.Encoding, c.Encoding) << c.Name;
    EXPECT_EQ(copy.FileName, PathFromUtf8("/页.htm")) << c.Name;
  }
}

TEST(FileLock, HeldByOneHolderAtATimeAndFreeOnceLetGo) {
  const TTempFolder folder("quorvel-lock-");
  const fs::path path = folder.Path() / "a.lock";
  std::unique_ptr<TFileLock> first = TFileLock::TryTake(path);
  ASSERT_TRUE(first);
  EXPECT_FALSE(TFileLock::TryTake(path));
  first.reset();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(TFileLock::TryTake(path));
}

#ifndef _WIN32
TEST(FileLock, ALockOfAKilledProcessIsFree) {
  const TTempFolder folder("quorvel-lock-");
  const fs::path path = folder.Path() / "a.lock";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto lock = TFileLock::TryTake(path);
    const char held = lock ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  EXPECT_FALSE(TFileLock::TryTake(path));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(TFileLock::TryTake(path));
}
#endif

class RecoveryStoreTest : public testing::Test {
 protected:
  TTempFolder Folder{"quorvel-recovery-"};
  TRecoveryCopy Page{PathFromUtf8("/site/首页.htm"), TPageEncoding{}, false, "<p>" + GbChinese + "</p>\r\n"};
};

TEST_F(RecoveryStoreTest, ARunningEditorsCopyIsNeverOfferedAndAnEndedOnesIs) {
  auto running = std::make_unique<TRecoveryStore>(Folder.Path());
  running->Write(Page, running->Generation());
  TRecoveryStore other(Folder.Path());
  EXPECT_FALSE(other.ClaimLeftCopy()) << "a running editor's copy was offered";
  EXPECT_EQ(DecodeRecoveryCopy(ReadAll(running->CopyFile())), Page);
  const fs::path copyFile = running->CopyFile();
  running.reset();  // as when the editor ends without saving: the copy stays
  ASSERT_TRUE(fs::exists(copyFile));
  std::optional<TLeftCopy> left = other.ClaimLeftCopy();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Copy, Page);
  // While claimed, a third editor starting meanwhile does not offer it too.
  TRecoveryStore third(Folder.Path());
  EXPECT_FALSE(third.ClaimLeftCopy());
  other.Discard(*left);
  EXPECT_FALSE(fs::exists(copyFile));
  EXPECT_FALSE(third.ClaimLeftCopy());
}

TEST_F(RecoveryStoreTest, EachEditorWritesItsOwnCopy) {
  TRecoveryStore first(Folder.Path()), second(Folder.Path());
  TRecoveryCopy other = Page;
  other.Bytes = "other";
  first.Write(Page, first.Generation());
  second.Write(other, second.Generation());
  EXPECT_NE(first.CopyFile(), second.CopyFile());
  EXPECT_EQ(DecodeRecoveryCopy(ReadAll(first.CopyFile())), Page);
  EXPECT_EQ(DecodeRecoveryCopy(ReadAll(second.CopyFile())), other);
  first.Remove();
  EXPECT_FALSE(fs::exists(first.CopyFile()));
  EXPECT_TRUE(fs::exists(second.CopyFile()));
}

TEST_F(RecoveryStoreTest, ACopyMadeBeforeARemoveIsNotWrittenAfterIt) {
  TRecoveryStore store(Folder.Path());
  const std::uint64_t before = store.Generation();
  store.Remove();  // the page was saved while the copy was on its way
  store.Write(Page, before);
  EXPECT_FALSE(fs::exists(store.CopyFile()));
  store.Write(Page, store.Generation());
  EXPECT_TRUE(fs::exists(store.CopyFile()));
  // Nothing but the copy and its lock is left behind.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Folder.Path())) files.push_back(entry.path().filename());
  EXPECT_EQ(files.size(), 2u);
}

TEST_F(RecoveryStoreTest, TheNewestWholeCopyIsOfferedAndADamagedOneIsLeftAlone) {
  fs::path olderFile, newerFile;
  {
    TRecoveryStore older(Folder.Path()), newer(Folder.Path());
    TRecoveryCopy second = Page;
    second.Bytes = "newer";
    older.Write(Page, older.Generation());
    newer.Write(second, newer.Generation());
    olderFile = older.CopyFile();
    newerFile = newer.CopyFile();
    fs::last_write_time(olderFile, fs::last_write_time(newerFile) - std::chrono::seconds(10));
  }
  std::ofstream(Folder.Path() / "page-1-damaged.recovery", std::ios::binary) << "Quorvel recovery copy 1\nname 9\n/p";
  TRecoveryStore starting(Folder.Path());
  std::optional<TLeftCopy> left = starting.ClaimLeftCopy();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Copy.Bytes, "newer");
  starting.Discard(*left);
  left = starting.ClaimLeftCopy();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Copy, Page);
  starting.Discard(*left);
  EXPECT_FALSE(starting.ClaimLeftCopy());
  EXPECT_TRUE(fs::exists(Folder.Path() / "page-1-damaged.recovery"));
}

#ifndef _WIN32
#ifndef _WIN32
// Something at a copy's name that is no file (a FIFO, a link to a device) is passed over without
// reading it: a read could wait for ever, or never end, before the window shows.
TEST_F(RecoveryStoreTest, WhatIsNoFileAtACopysNameIsPassedOverUnread) {
  fs::path left;
  {
    TRecoveryStore ended(Folder.Path());
    ended.Write(Page, ended.Generation());
    left = ended.CopyFile();
  }
  const fs::path fifo = Folder.Path() / "page-2-fifo.recovery";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", Folder.Path() / "page-3-device.recovery");
  TRecoveryStore starting(Folder.Path());
  auto claim = std::async(std::launch::async, [&] { return starting.ClaimLeftCopy(); });
  if (claim.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Lets a reader stuck on the FIFO go on, so the test ends.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    claim.wait();
    FAIL() << "the start waited on a FIFO";
  }
  std::optional<TLeftCopy> offered = claim.get();
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->File, left);
  EXPECT_EQ(offered->Copy, Page);
}
#endif

TEST(UserStateFolder, IsPrivateToTheUser) {
  const TTempFolder state("quorvel-state-");
  const char* saved = std::getenv("XDG_STATE_HOME");
  const std::string before = saved != nullptr ? saved : "";
  setenv("XDG_STATE_HOME", (state.Path() / "deeper").c_str(), 1);
  const fs::path folder = GetUserStateFolder();
  if (saved != nullptr) setenv("XDG_STATE_HOME", before.c_str(), 1);
  else unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(folder, state.Path() / "deeper" / "quorvel");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}
#endif

}  // namespace
