// Lossless conversion between the document code page and UTF-8.
#include "text/CodePage.h"

#include "text/CodePageCodec.h"

#include <future>
#include <system_error>

namespace {

const TCodePageCodec& Codec() {
  static const TCodePageCodec codec(LoadCodePageTables());
  return codec;
}

}  // namespace

void PrepareCodePage() {
  try {
    // The future of std::async waits for its thread when it goes: no thread outlives the program.
    static const std::future<void> building = std::async(std::launch::async, [] { Codec(); });
  } catch (const std::system_error&) {
    // No thread to be had: the tables are built at their first use, as they were before.
  }
}

std::string DocumentToUtf8(std::string_view document) { return Codec().ToUtf8(document); }

std::string Utf8ToDocument(std::string_view utf8) { return Codec().FromUtf8(utf8); }

std::string DocumentCodePageName() { return Codec().Name(); }
