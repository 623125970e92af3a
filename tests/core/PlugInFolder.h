// A fresh plug-in folder for one test, filled with copies of the built test plug-ins. A copy is a
// library of its own to the loader, so globals start afresh whatever other tests have loaded.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TempFolder.h"
#include "platform/SystemPaths.h"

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
    std::filesystem::copy_file(std::string(QUORVEL_TEST_PLUGIN_DIR) + plugIn + LibrarySuffix(),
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
