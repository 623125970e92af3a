// A fresh plug-in folder for one test, filled with copies of the built test plug-ins. A copy is a
// library of its own to the loader, so globals start afresh whatever other tests have loaded.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TempFolder.h"
#include "platform/SystemPaths.h"

// The folders of the built plug-ins, with a separator at the end. The run of these tests through
// the 32-bit host names its 32-bit builds in QUORVEL_TEST_PLUGINS and QUORVEL_SAMPLE_PLUGINS.
inline std::string BuiltPlugInDir(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
  return named != nullptr && *named != '\0' ? named : built;
}
inline std::string TestPlugInDir() { return BuiltPlugInDir("QUORVEL_TEST_PLUGINS", QUORVEL_TEST_PLUGIN_DIR); }
inline std::string SamplePlugInDir() { return BuiltPlugInDir("QUORVEL_SAMPLE_PLUGINS", QUORVEL_PLUGIN_DIR); }

class TPlugInFolder {
 public:
  TPlugInFolder() = default;
  TPlugInFolder(const TPlugInFolder&) = delete;
  TPlugInFolder& operator=(const TPlugInFolder&) = delete;

  // The folder as the host takes it: with a separator at the end.
  std::string Dir() const { return FFolder.Path().string() + PathDelimiter(); }

  // Copies the built test plug-in plugIn (no suffix) under fileName (the default: plugIn plus
  // the library suffix). Returns the file name.
  std::string Add(const std::string& plugIn, std::string fileName = {}) {
    if (fileName.empty()) fileName = plugIn + LibrarySuffix();
    std::filesystem::copy_file(TestPlugInDir() + plugIn + LibrarySuffix(),
                               FPath / fileName);
    return fileName;
  }

  void AddFile(const std::string& fileName, const std::string& content) {
    std::ofstream(FPath / fileName, std::ios::binary) << content;
  }

  void AddFolder(const std::string& name) { std::filesystem::create_directories(FPath / name); }

  void Remove(const std::string& fileName) { std::filesystem::remove(FPath / fileName); }

 private:
  TTempFolder FFolder{"quorvel_plugins_"};
  const std::filesystem::path FPath = FFolder.Path();
};
