// Whole-file load and safe save: exact bytes, the user's error texts, permissions, links, and
// that a failed save leaves the file as it was.
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "TempFolder.h"
#include "platform/QuorvelError.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

#ifndef _WIN32
// Calls of umask anywhere in this program, counted by this definition, which stands in for the C
// library's and then sets the mask as it would.
std::atomic<int> UmaskCalls{0};

extern "C" mode_t umask(mode_t mask) noexcept {
  ++UmaskCalls;
  return static_cast<mode_t>(syscall(SYS_umask, mask));
}
#endif

namespace {

[[maybe_unused]] std::string Reason(int error) { return std::strerror(error); }

class TextFileTest : public testing::Test {
 protected:
  // A folder of the test's own, gone with everything in it when the test ends.
  TTempFolder FFolder{"quorvel_textfile_"};
  const fs::path FDir = FFolder.Path();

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

};

// Every byte value, CR LF and lone breaks, and no final line break: nothing is translated.
const std::string Binary = [] {
  std::string bytes = "line\r\nlone\rlf\n\0\x1A"s;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes + "\xD6\xD0\xCE\xC4 end";
}();

TEST_F(TextFileTest, LoadGivesTheExactBytes) {
  Write("page.htm", Binary);
  EXPECT_EQ(LoadFileBytes(Path("page.htm")), Binary);
  Write("empty.htm", "");
  EXPECT_EQ(LoadFileBytes(Path("empty.htm")), "");
  const std::string large(300000, '\xA1');  // more than one read
  Write("large.htm", large);
  EXPECT_EQ(LoadFileBytes(Path("large.htm")), large);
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

// A name given on the command line or typed into the Open dialog may be a named pipe nobody
// writes to or a device: refused at once, never waited on or read without end.
TEST_F(TextFileTest, LoadRefusesWhatIsNoRegularFileWithoutWaiting) {
  const std::string pipe = Path("pipe.htm");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  for (const std::string& path : {pipe, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    auto load = std::async(std::launch::async, [&] { return ErrorOf([&] { LoadFileBytes(path); }); });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Still waiting for a writer: one that comes and goes lets the load end.
      close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "the load waited for a writer";
    }
    EXPECT_EQ(load.get(), "Cannot open file \"" + path + "\". " + Reason(ENOTSUP));
  }
}

#endif

TEST_F(TextFileTest, SaveCreatesAndReplacesWithNothingLeftBehind) {
  SaveFileBytes(Path("page.htm"), Binary);
  EXPECT_EQ(Read("page.htm"), Binary);
  SaveFileBytes(Path("page.htm"), "short");  // a shorter text leaves no tail of the longer one
  EXPECT_EQ(Read("page.htm"), "short");
  SaveFileBytes(Path("page.htm"), "");
  EXPECT_EQ(Read("page.htm"), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

#ifndef _WIN32
TEST_F(TextFileTest, SaveToAMissingFolderFails) {
  const std::string path = Path("no such folder/page.htm");
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(path, "x"); }),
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
  SaveFileBytes(Path("page.htm"), "new");
  EXPECT_EQ(Read("page.htm"), "new");
  EXPECT_EQ(ModeOf(Path("page.htm")), 0604u);

  const mode_t mask = umask(027);
  SaveFileBytes(Path("fresh.htm"), "new");  // a new file gets what the user's mask allows
  umask(mask);
  EXPECT_EQ(ModeOf(Path("fresh.htm")), 0640u);
}

TEST_F(TextFileTest, SaveThroughSymbolicLinksReplacesTheirTarget) {
  fs::create_directories(FDir / "real");
  Write("real/page.htm", "old");
  fs::create_symlink("real/page.htm", FDir / "hop");  // relative, and a chain of two
  fs::create_symlink(FDir / "hop", FDir / "page.htm");
  SaveFileBytes(Path("page.htm"), "new");
  EXPECT_EQ(Read("real/page.htm"), "new");
  EXPECT_TRUE(fs::is_symlink(FDir / "page.htm"));
  EXPECT_TRUE(fs::is_symlink(FDir / "hop"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"hop", "page.htm", "real"}));
  EXPECT_EQ(fs::directory_iterator(FDir / "real")->path().filename(), "page.htm");

  fs::create_symlink("loop", FDir / "loop");
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(Path("loop"), "x"); }),
            "Cannot create file \"" + Path("loop") + "\". " + Reason(ELOOP));
}

TEST_F(TextFileTest, SaveRefusesAFileWithoutWriteBitsAndLeavesIt) {
  Write("page.htm", Binary);
  chmod(Path("page.htm").c_str(), 0444);
  EXPECT_EQ(ErrorOf([&] { SaveFileBytes(Path("page.htm"), "new"); }),
            "Cannot create file \"" + Path("page.htm") + "\". " + Reason(EACCES));
  EXPECT_EQ(Read("page.htm"), Binary);
  EXPECT_EQ(ModeOf(Path("page.htm")), 0444u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

// A web root: a folder the user may not write, holding a page the user may. The page is written
// in place, its old content kept meanwhile in the user's own state folder, and nothing is left
// behind; a page the user may not write is refused and stays as it was.
TEST_F(TextFileTest, SaveInAFolderTheUserMayNotWrite) {
  struct TCase {
    const char* Name;
    mode_t PageMode;
    std::string Error;  // empty: saved
  };
  const TCase cases[] = {
      {"WritablePage", 0666, ""},
      {"ReadOnlyPage", 0644, "Cannot create file \"" + Path("page.htm") + "\". " + Reason(EACCES)},
  };
  const fs::path state = FDir.parent_path() / (FDir.filename().native() + "-state");
  for (const TCase& c : cases) {
    Write("page.htm", Binary);
    chmod(Path("page.htm").c_str(), c.PageMode);
    chmod(FDir.c_str(), 0555);
    fs::create_directories(state);
    if (geteuid() == 0 && chown(state.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
    bool skip = false;
    const std::string error = AsOrdinaryUser(
        [&] {
          setenv("XDG_STATE_HOME", state.c_str(), 1);
          return ErrorOf([&] { SaveFileBytes(Path("page.htm"), "new"); });
        },
        skip);
    chmod(FDir.c_str(), 0700);
    if (skip) GTEST_SKIP() << "running as root and cannot give up root to see folder permissions";
    EXPECT_EQ(error, c.Error.empty() ? "(nothing thrown)" : c.Error) << c.Name;
    EXPECT_EQ(Read("page.htm"), c.Error.empty() ? "new" : Binary) << c.Name;
    EXPECT_EQ(ModeOf(Path("page.htm")), static_cast<unsigned>(c.PageMode)) << c.Name;
    EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"}) << c.Name;
    std::error_code ignored;
    EXPECT_TRUE(fs::is_empty(state / "quorvel", ignored) || !fs::exists(state / "quorvel")) << c.Name << ": a copy was left";
    fs::remove_all(state, ignored);
  }
}

// Saves 4096 bytes to path in a child process that may write no file past 1024 bytes, so the
// write fails half way. True when the save reported exactly that.
bool SaveFailsHalfWay(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = ErrorOf([&] { SaveFileBytes(path, std::string(4096, 'x')); });
    _exit(error == "Cannot create file \"" + path + "\". " + Reason(EFBIG) ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A write that fails half way takes its temporary file away and leaves the old file whole.
TEST_F(TextFileTest, SaveFailingWhileWritingLeavesTheOldFileAndNoTemporary) {
  Write("page.htm", Binary);
  EXPECT_TRUE(SaveFailsHalfWay(Path("page.htm")));
  EXPECT_EQ(Read("page.htm"), Binary);
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Saving keeps who owns the file: the rename would give it the saver's owner and group.
TEST_F(TextFileTest, SaveKeepsTheOwnerAndGroupOfAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user; only root can make one here";
  Write("page.htm", "theirs");
  ASSERT_EQ(chown(Path("page.htm").c_str(), 65534, 65534), 0);
  SaveFileBytes(Path("page.htm"), "new");
  EXPECT_EQ(Read("page.htm"), "new");
  EXPECT_EQ(StatOf(Path("page.htm")).st_uid, 65534u);
  EXPECT_EQ(StatOf(Path("page.htm")).st_gid, 65534u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

// A group the saver may not give: the file is written in place and keeps it, and its old content
// is on the disk beside it until the new one is.
TEST_F(TextFileTest, SaveWritesInPlaceWhenTheGroupCannotBeKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file in a group its owner is not in; only root can make one";
  Write("page.htm", Binary);
  ASSERT_EQ(chown(Path("page.htm").c_str(), 65534, 0), 0);
  ASSERT_EQ(chmod(Path("page.htm").c_str(), 0640), 0);
  ASSERT_EQ(chmod(FDir.c_str(), 0777), 0);
  const ino_t inode = StatOf(Path("page.htm")).st_ino;
  bool skip = false;
  const std::string error =
      AsOrdinaryUser([&] { return ErrorOf([&] { SaveFileBytes(Path("page.htm"), "new"); }); }, skip);
  ASSERT_FALSE(skip);
  EXPECT_EQ(error, "(nothing thrown)");
  EXPECT_EQ(Read("page.htm"), "new");
  const struct stat after = StatOf(Path("page.htm"));
  EXPECT_EQ(after.st_ino, inode);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"page.htm"});
}

TEST_F(TextFileTest, SaveKeepsHardLinksTogether) {
  Write("page.htm", Binary);
  fs::create_hard_link(FDir / "page.htm", FDir / "other name.htm");
  SaveFileBytes(Path("page.htm"), "new");
  EXPECT_EQ(Read("other name.htm"), "new");
  EXPECT_EQ(StatOf(Path("page.htm")).st_ino, StatOf(Path("other name.htm")).st_ino);
  EXPECT_EQ(StatOf(Path("page.htm")).st_nlink, 2u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"other name.htm", "page.htm"}));
}

// In place, a write that fails half way puts the old content back and takes its copy away.
TEST_F(TextFileTest, SaveInPlaceFailingWhileWritingPutsTheOldContentBack) {
  Write("page.htm", Binary);
  fs::create_hard_link(FDir / "page.htm", FDir / "link.htm");
  EXPECT_TRUE(SaveFailsHalfWay(Path("page.htm")));
  EXPECT_EQ(Read("link.htm"), Binary);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link.htm", "page.htm"}));
}

TEST_F(TextFileTest, SaveKeepsExtendedAttributes) {
  Write("page.htm", "old");
  const std::string value = "kept";
  if (setxattr(Path("page.htm").c_str(), "user.quorvel", value.data(), value.size(), 0) != 0)
    GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
  SaveFileBytes(Path("page.htm"), "new");
  EXPECT_EQ(Read("page.htm"), "new");
  char got[16] = {};
  EXPECT_EQ(getxattr(Path("page.htm").c_str(), "user.quorvel", got, sizeof got), 4);
  EXPECT_EQ(std::string(got), value);
}

// The temporary name must fit where the target's name just fits (255 bytes on most systems).
TEST_F(TextFileTest, SaveWorksForNamesUpToTheLongestTheSystemTakes) {
  for (std::size_t length : {248u, 251u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".htm";
    SaveFileBytes(Path(name), "first");
    SaveFileBytes(Path(name), "second");
    EXPECT_EQ(Read(name), "second") << length;
    EXPECT_EQ(Entries(), std::vector<std::string>{name}) << length;
    fs::remove(FDir / name);
  }
}

// The file creation mask belongs to the whole process: setting it even for a moment would give
// a file another thread creates then the wrong permissions. Every umask call in this program
// passes through the definition at the top of this file.

TEST_F(TextFileTest, SaveNeverSetsTheFileCreationMask) {
  const mode_t mask = umask(027);
  const int before = UmaskCalls;
  SaveFileBytes(Path("fresh.htm"), "new");
  SaveFileBytes(Path("fresh.htm"), "again");
  SavePrivateFileBytes(Path("tmp1.htm"), "preview");
  const int calls = UmaskCalls - before;
  umask(mask);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ModeOf(Path("fresh.htm")), 0640u);
}

TEST_F(TextFileTest, SavePrivateWritesFilesOnlyTheUserMayRead) {
  const mode_t mask = umask(022);
  EXPECT_EQ(SavePrivateFileBytes(Path("tmp1.htm"), "first"), Path("tmp1.htm"));
  Write("tmp2.htm", "stale");  // left by an earlier run, readable by all
  chmod(Path("tmp2.htm").c_str(), 0644);
  EXPECT_EQ(SavePrivateFileBytes(Path("tmp2.htm"), "second"), Path("tmp2.htm"));
  umask(mask);
  EXPECT_EQ(Read("tmp1.htm"), "first");
  EXPECT_EQ(Read("tmp2.htm"), "second");
  EXPECT_EQ(ModeOf(Path("tmp1.htm")), 0600u);
  EXPECT_EQ(ModeOf(Path("tmp2.htm")), 0600u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"tmp1.htm", "tmp2.htm"}));
}

// Whatever this user must not write at the fixed name, a private file of its own beside it is
// written instead, and the thing at the name stays as it was.
TEST_F(TextFileTest, SavePrivateGoesBesideWhatItMustNotWrite) {
  Write("victim", "untouched");
  fs::create_symlink(FDir / "victim", FDir / "link.htm");
  fs::create_symlink(FDir / "planted", FDir / "dangling.htm");
  fs::create_directory(FDir / "folder.htm");
  for (const std::string stem : {"link", "dangling", "folder"}) {
    const fs::path written = SavePrivateFileBytes(Path(stem + ".htm"), "x");
    EXPECT_EQ(written.parent_path(), FDir) << written;
    const std::string name = written.filename().string();
    EXPECT_EQ(name.substr(0, stem.size() + 1), stem + "-") << name;
    EXPECT_EQ(written.extension(), ".htm") << name;
    EXPECT_EQ(LoadFileBytes(written), "x") << name;
    EXPECT_EQ(ModeOf(written.string()), 0600u) << name;
    // Writing there again keeps to it.
    EXPECT_EQ(SavePrivateFileBytes(written, "y"), written);
    EXPECT_EQ(LoadFileBytes(written), "y");
  }
  EXPECT_EQ(Read("victim"), "untouched");
  EXPECT_FALSE(fs::exists(FDir / "planted"));
  EXPECT_TRUE(fs::is_symlink(FDir / "link.htm"));
  EXPECT_TRUE(fs::is_directory(FDir / "folder.htm"));
}

TEST_F(TextFileTest, SavePrivateGoesBesideAFileAnotherUserOwns) {
  Write("tmp1.htm", "theirs");
  chmod(Path("tmp1.htm").c_str(), 0666);
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user; only root can make one here";
  ASSERT_EQ(chown(Path("tmp1.htm").c_str(), 65534, 65534), 0);
  const fs::path written = SavePrivateFileBytes(Path("tmp1.htm"), "mine");
  EXPECT_NE(written, Path("tmp1.htm"));
  EXPECT_EQ(LoadFileBytes(written), "mine");
  EXPECT_EQ(StatOf(written).st_uid, geteuid());
  EXPECT_EQ(Read("tmp1.htm"), "theirs");
}

#endif

}  // namespace
