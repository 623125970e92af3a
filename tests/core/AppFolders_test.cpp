// The program's folders: folder parts of paths, the executable's and the temporary folder, and
// the application's title.
#include "common/AppFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/SystemPaths.h"

namespace {

using namespace std::string_literals;

// The path with '/' written as this platform's delimiter, so one table serves every platform.
std::string P(std::string path) {
  std::replace(path.begin(), path.end(), '/', PathDelimiter());
  return path;
}

struct TPathCase {
  const char* Path;
  const char* Expected;
};

TEST(AppFolders, AppDirOfEndsInExactlyOneDelimiter) {
  const TPathCase cases[] = {
      {"/usr/lib/quorvel/Quorvel", "/usr/lib/quorvel/"},
      {"/x", "/"},  // the root folder: one delimiter, not two
      {"/home/u/my app.d/bin/Quorvel.exe", "/home/u/my app.d/bin/"},
      {"/opt/q/", "/opt/q/"},
      // No folder known: no folder at all, never the root folder.
      {"", ""},
      {"Quorvel", ""},
  };
  for (const TPathCase& c : cases) EXPECT_EQ(AppDirOf(P(c.Path)).string(), P(c.Expected)) << c.Path;
}

TEST(AppFolders, GetAppDirIsTheFolderOfThisProgram) {
  const std::string dir = GetAppDir().string();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), PathDelimiter());
  EXPECT_NE(dir[dir.size() - 2], PathDelimiter());
  // The test plug-ins are built into PlugIns beside this program. (MinGW's equivalent() finds no
  // folder behind a trailing delimiter, hence parent_path.)
  const std::filesystem::path plugIns = std::filesystem::path(QUORVEL_TEST_PLUGIN_DIR).parent_path();
  EXPECT_TRUE(std::filesystem::equivalent(dir + "PlugIns", plugIns));
}

TEST(AppFolders, FolderOfAFileIsItsParentOrTheCurrentFolder) {
  const TPathCase cases[] = {
      {"/a/b/page.htm", "/a/b"}, {"/page.htm", "/"}, {"page.htm", "."}, {"a/page.htm", "a"},
  };
  for (const TPathCase& c : cases) EXPECT_EQ(FolderOf(P(c.Path)).string(), P(c.Expected)) << c.Path;
}

TEST(AppFolders, ApplicationTitleIsTheFileNameWithoutExtension) {
  const TPathCase cases[] = {
      {"/usr/bin/Quorvel", "Quorvel"},           {"/opt/Quorvel.exe", "Quorvel"},
      {"/opt/v1.2/Quorvel", "Quorvel"},  // a dot in the folder is no extension
      {"/opt/Quorvel.test.exe", "Quorvel.test"}, {"Quorvel", "Quorvel"},
  };
  for (const TPathCase& c : cases) EXPECT_EQ(ApplicationTitleOf(P(c.Path)), c.Expected) << c.Path;
}

#ifndef _WIN32

// Sets TMPDIR for one test and puts the earlier value back.
class TempDirTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("TMPDIR")) FSaved = value;
  }
  void TearDown() override {
    if (FSaved)
      setenv("TMPDIR", FSaved->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

  std::optional<std::string> FSaved;
};

TEST_F(TempDirTest, FromTmpdirWithOneTrailingDelimiterAndTrimmed) {
  struct TTextCase {
    std::string Text;
    std::string Expected;
  };
  const TTextCase cases[] = {
      {"/var/tmp/q", "/var/tmp/q/"},
      {"/var/tmp/q/", "/var/tmp/q/"},
      {"/var/tmp/q///", "/var/tmp/q/"},
      {"  \t/var/tmp/q", "/var/tmp/q/"},
      {"/", "/"},
  };
  for (const TTextCase& c : cases) {
    setenv("TMPDIR", c.Text.c_str(), 1);
    EXPECT_EQ(GetTempDir().string(), c.Expected) << c.Text;
  }
}

TEST_F(TempDirTest, WithoutTmpdirIsTmp) {
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempDir().string(), "/tmp/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempDir().string(), "/tmp/");
}

#endif

}  // namespace
