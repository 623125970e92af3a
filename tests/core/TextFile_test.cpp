// Whole-file load and safe save: exact bytes, the user's error texts, permissions, links, and
// that a failed save leaves the file as it was.
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "platform/QuorvelError.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

[[maybe_unused]] std::string Reason(int error) { return std::strerror(error); }

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    FDir = fs::temp_directory_path() / ("quorvel_textfile_" + std::to_string(random()));
    fs::create_directories(FDir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FDir, ignored);
  }

  std::string Path(const std::string& name) const { return (FDir / name).string(); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(FDir / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(FDir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The folder's entries: a temporary file left behind shows up here.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FDir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path FDir;
};

// Every byte value, CR LF and lone breaks, and no final line break: nothing is translated.
const std::string Binary = [] {
  std::string bytes = "line\r\nlone\rlf\n\0\x1A"s;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes + "\xD6\xD0\xCE\xC4 end";
}();

TEST_F(TextFileTest, LoadGivesTheExactBytes) {
  Write("page.htm", Binary);
  EXPECT_EQ(LoadFileBytes(Path("page.htm")).Bytes, Binary);
  Write("empty.htm", "");
  EXPECT_EQ(LoadFileBytes(Path("empty.htm")).Bytes, "");
  const std::string large(300000, '\xA1');  // more than one read
  Write("large.htm", large);
  EXPECT_EQ(LoadFileBytes(Path("large.htm")).Bytes, large);
}

// The system's reasons differ on Windows; WindowsPlatform_test checks them there.
#ifndef _WIN32
TEST_F(TextFileTest, LoadOfAMissingFileOrAFolderNamesPathAndReason) {
  const std::string missing = Path("missing.htm");
  EXPECT_EQ(ErrorOf([&] { LoadFileBytes(missing); }),
            "Cannot open file \"" + missing + "\". " + Reason(ENOENT));
  EXPECT_EQ(ErrorOf([&] { LoadFileBytes(FDir.string()); }),
            "Cannot open file \"" + FDir.string() + "\". " + Reason(EISDIR));
}

#endif

TEST_F(TextFileTest, SaveCreatesAndReplacesWithNothingLeftBehind) {
  SaveFileBytes(Path("page.htm"), TPageText(Binary));
  EXPECT_EQ(Read("page.htm"), Binary);
  SaveFileBytes(Path("page.htm"), TPageText("short"));  // a shorter text leaves no tail of the longer one
  EXPECT_EQ(Read("page.htm"), "short");
  SaveFileBytes(Path("page.htm"), TPageText(""));
  EXPECT_EQ(Read("page.htm"), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

#ifndef _WIN32
TEST_F(TextFileTest, SaveToAMissingFolderFails) {
  const std::string path = Path("no such folder/page.htm");
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(path, TPageText("x")); }),
            "Cannot create file \"" + path + "\". " + Reason(ENOENT));
  EXPECT_TRUE(Entries().empty());
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Runs f with the permissions of an ordinary user: in this process when it is one, else in a
// child that gives up root (folder permissions do not stop root). Returns f's text, or nothing
// with skip set when no child could give up root.
std::string AsOrdinaryUser(const std::function<std::string()>& f, bool& skip) {
  skip = false;
  if (geteuid() != 0) return f();
  int channel[2];
  if (pipe(channel) != 0) return "(no pipe)";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string result = setgid(65534) == 0 && setuid(65534) == 0 ? f() : "\x01";
    const ssize_t written = write(channel[1], result.data(), result.size());
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  close(channel[1]);
  std::string result;
  char chunk[512];
  for (ssize_t n; (n = read(channel[0], chunk, sizeof chunk)) > 0;) result.append(chunk, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  skip = result == "\x01";
  return result;
}

TEST_F(TextFileTest, SaveKeepsThePermissionBitsOfTheFileItReplaces) {
  Write("page.htm", "old");
  chmod(Path("page.htm").c_str(), 0604);
  SaveFileBytes(Path("page.htm"), TPageText("new"));
  EXPECT_EQ(Read("page.htm"), "new");
  EXPECT_EQ(ModeOf(Path("page.htm")), 0604u);

  const mode_t mask = umask(027);
  SaveFileBytes(Path("fresh.htm"), TPageText("new"));  // a new file gets what the user's mask allows
  umask(mask);
  EXPECT_EQ(ModeOf(Path("fresh.htm")), 0640u);
}

TEST_F(TextFileTest, SaveThroughSymbolicLinksReplacesTheirTarget) {
  fs::create_directories(FDir / "real");
  Write("real/page.htm", "old");
  fs::create_symlink("real/page.htm", FDir / "hop");  // relative, and a chain of two
  fs::create_symlink(FDir / "hop", FDir / "page.htm");
  SaveFileBytes(Path("page.htm"), TPageText("new"));
  EXPECT_EQ(Read("real/page.htm"), "new");
  EXPECT_TRUE(fs::is_symlink(FDir / "page.htm"));
  EXPECT_TRUE(fs::is_symlink(FDir / "hop"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"hop", "page.htm", "real"}));
  EXPECT_EQ(fs::directory_iterator(FDir / "real")->path().filename(), "page.htm");

  fs::create_symlink("loop", FDir / "loop");
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(Path("loop"), TPageText("x")); }),
            "Cannot create file \"" + Path("loop") + "\". " + Reason(ELOOP));
}

TEST_F(TextFileTest, SaveRefusesAFileWithoutWriteBitsAndLeavesIt) {
  Write("page.htm", Binary);
  chmod(Path("page.htm").c_str(), 0444);
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(Path("page.htm"), TPageText("new")); }),
            "Cannot create file \"" + Path("page.htm") + "\". " + Reason(EACCES));
  EXPECT_EQ(Read("page.htm"), Binary);
  EXPECT_EQ(ModeOf(Path("page.htm")), 0444u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

TEST_F(TextFileTest, SaveInAReadOnlyFolderLeavesTheFileIntact) {
  Write("page.htm", Binary);
  chmod(Path("page.htm").c_str(), 0666);
  chmod(FDir.c_str(), 0555);
  bool skip = false;
  const std::string error = AsOrdinaryUser(
      [&] { return ErrorOf([&] { SaveFileBytes(Path("page.htm"), TPageText("new")); }); }, skip);
  chmod(FDir.c_str(), 0700);
  if (skip) GTEST_SKIP() << "running as root and cannot give up root to see folder permissions";
  EXPECT_EQ(error, "Cannot create file \"" + Path("page.htm") + "\". " + Reason(EACCES));
  EXPECT_EQ(Read("page.htm"), Binary);
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

// A write that fails half way (here the file size limit) takes its temporary file away and
// leaves the old file whole.
TEST_F(TextFileTest, SaveFailingWhileWritingLeavesTheOldFileAndNoTemporary) {
  Write("page.htm", Binary);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error =
        ErrorOf([&] { SaveFileBytes(Path("page.htm"), TPageText(std::string(4096, 'x'))); });
    _exit(error == "Cannot create file \"" + Path("page.htm") + "\". " + Reason(EFBIG) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail as expected";
  EXPECT_EQ(Read("page.htm"), Binary);
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

TEST_F(TextFileTest, SavePrivateWritesOwnFilesAndRefusesLinks) {
  SavePrivateFileBytes(Path("tmp1.htm"), TPageText("first"));
  SavePrivateFileBytes(Path("tmp1.htm"), TPageText("second"));
  EXPECT_EQ(Read("tmp1.htm"), "second");

  Write("victim", "untouched");
  fs::create_symlink(FDir / "victim", FDir / "link.htm");
  fs::create_symlink(FDir / "planted", FDir / "dangling.htm");
  for (const char* link : {"link.htm", "dangling.htm"}) {
    EXPECT_EQ(ErrorOf([&] { SavePrivateFileBytes(Path(link), TPageText("x")); }),
              "Cannot create file \"" + Path(link) + "\". " + Reason(ELOOP));
  }
  EXPECT_EQ(Read("victim"), "untouched");
  EXPECT_FALSE(fs::exists(FDir / "planted"));
}

TEST_F(TextFileTest, SavePrivateRefusesAFileAnotherUserOwns) {
  Write("tmp1.htm", "theirs");
  chmod(Path("tmp1.htm").c_str(), 0666);
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user; only root can make one here";
  ASSERT_EQ(chown(Path("tmp1.htm").c_str(), 65534, 65534), 0);
  EXPECT_EQ(ErrorOf([&] { SavePrivateFileBytes(Path("tmp1.htm"), TPageText("mine")); }),
            "Cannot create file \"" + Path("tmp1.htm") + "\". " + Reason(EPERM));
  EXPECT_EQ(Read("tmp1.htm"), "theirs");
}

#endif

}  // namespace
