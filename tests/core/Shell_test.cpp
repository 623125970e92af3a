// Starting a program with a file name on POSIX systems: the name arrives as one argument, blanks,
// Chinese and all. (The Windows side is in WindowsPlatform_test.cpp, with its probe program.)
#ifndef _WIN32

#include "platform/Shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "PlugInFolder.h"
#include "platform/SystemPaths.h"

namespace fs = std::filesystem;

namespace {

// The text of file once it is there, waiting up to 30 s for it; empty when it never comes.
std::string WaitForFile(const fs::path& file) {
  for (int i = 0; i < 300; ++i) {
    std::ifstream in(file, std::ios::binary);
    if (in) return std::string(std::istreambuf_iterator<char>(in), {});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

}  // namespace

TEST(ShellRunProgramWith, PassesAFileNameWithBlanksAndChineseWhole) {
  TPlugInFolder folder;
  const fs::path dir = fs::path(folder.Dir()) / "外壳 参数";
  fs::create_directory(dir);
  // The probe writes its argument count and first argument beside itself, whole by a rename.
  const fs::path probe = dir / "Shell Probe";
  std::ofstream(probe) << "#!/bin/sh\nprintf '%s:%s' \"$#\" \"$1\" > \"${0%/*}/argument.tmp\" && "
                          "mv \"${0%/*}/argument.tmp\" \"${0%/*}/argument.txt\"\n";
  ASSERT_EQ(chmod(probe.c_str(), 0755), 0);
  const fs::path page = fs::path(folder.Dir()) / "网站 文件" / "首页 'a' \"b\".htm";

  ShellRunProgramWith(PathToUtf8(probe), PathToUtf8(page), 0);
  EXPECT_EQ(WaitForFile(dir / "argument.txt"), "1:" + PathToUtf8(page));
}

#endif
