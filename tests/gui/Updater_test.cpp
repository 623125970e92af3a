// Help > Online upgrade: the updater's place, that it is started with no arguments, and that a
// missing one is reported.
#include "help/Updater.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ScriptedInteraction.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

TEST(Updater, PathIsThePlugInFolderWithTheProgramName) {
  // The test program's own folder, then the literal tail with its forward slash.
  const std::string path = PathToUtf8(UpdaterPath());
  const std::string tail = std::string("PlugIns/PlugInUpdate") + ExecutableSuffix();
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  // "." after the folder's closing separator, which the system's file status call refuses.
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(path.substr(0, path.size() - tail.size())) / ".",
                             fs::path(QUORVEL_TEST_BIN_DIR) / "."))
      << path;
}

TEST(Updater, StartedWhenPresentAndMissingOneIsSaidSo) {
  const fs::path dir = fs::temp_directory_path() / ("quorvel-updater-" + std::to_string(GetProcessNumber()));
  fs::create_directories(dir);
  const fs::path present = dir / (std::string("PlugInUpdate") + ExecutableSuffix());
  std::ofstream(present) << "updater";
  fs::permissions(present, fs::perms::owner_exec, fs::perm_options::add);  // as an installed program has
  struct TCase {
    fs::path Path;
    bool Started;
  } cases[] = {{present, true}, {dir / "missing", false}, {dir, false}, {{}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(PathToUtf8(c.Path));
    TScriptedInteraction user;
    StartUpdater(nullptr, user, c.Path);
    StartUpdater(nullptr, user, c.Path);  // no guard against a second start
    if (c.Started) {
      EXPECT_EQ(user.Started, (std::vector<std::string>{PathToUtf8(c.Path), PathToUtf8(c.Path)}));
      EXPECT_TRUE(user.Messages.empty());
    } else {
      EXPECT_TRUE(user.Started.empty());
      ASSERT_EQ(user.Messages.size(), 2u);
      EXPECT_EQ(user.Messages[0].substr(0, std::string(NoUpdaterText).size()), NoUpdaterText);
      EXPECT_NE(user.Messages[0].find(PathToUtf8(c.Path)), std::string::npos);
    }
    EXPECT_TRUE(user.Opened.empty());
    EXPECT_TRUE(user.Errors.empty());
    EXPECT_TRUE(user.ModalDialogs.empty());
  }
  fs::remove_all(dir);
}

#ifndef _WIN32
// The real shell behind the command, on a program of our own in a private folder: a missing
// one is passed over in silence, a present one runs with no arguments at all.
class RealShellLaunch : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvel-updater-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

// The launch returns and leaves no process of ours behind, not even one waiting to be reaped,
// and nothing in the folder. Run in a child process: this one has other children (the web
// view's).
TEST_F(RealShellLaunch, MissingProgramLeavesNothingBehind) {
  const std::string program = (Dir / "PlugInUpdate").string();
  const pid_t child = fork();
  if (child == 0) {
    TWxInteraction shell;
    shell.ShellRunProgram(nullptr, program);
    _exit(waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process was left behind";
  EXPECT_TRUE(fs::is_empty(Dir));
}

TEST_F(RealShellLaunch, ProgramRunsWithNoArguments) {
  const fs::path program = Dir / "PlugInUpdate";
  const fs::path mark = Dir / "mark";
  std::ofstream(program) << "#!/bin/sh\necho \"$#:$*\" > '" << mark.string() << ".part' && mv '"
                         << mark.string() << ".part' '" << mark.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  TWxInteraction shell;
  shell.ShellRunProgram(nullptr, program.string());
  // The program runs on its own; wait (generously) for its mark.
  for (int i = 0; i < 200 && !fs::exists(mark); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(mark));
  EXPECT_EQ(LoadFileBytes(mark), "0:\n");
}
#endif

}  // namespace
