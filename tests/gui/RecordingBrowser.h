// A preview browser that records where it was sent instead of loading anything.
#pragma once

#include <string>
#include <vector>

#include "app/Preview.h"

class TRecordingBrowser : public TPreviewBrowser {
 public:
  TRecordingBrowser() : TPreviewBrowser(nullptr) {}
  void Navigate(const std::string& url) override { Urls.push_back(url); }
  std::vector<std::string> Urls;
};
