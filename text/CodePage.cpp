// Lossless conversion between the document code page and UTF-8.
#include "text/CodePage.h"

#include <future>
#include <optional>
#include <system_error>

#include "text/CodePageCodec.h"

namespace {

const TCodePageCodec& Codec() {
  static const TCodePageCodec codec(LoadCodePageTables());
  return codec;
}

// Windows' name of its simplified Chinese code page, which GB18030 extends.
constexpr std::string_view Gbk = "CP936";

std::optional<TCodePageCodec> Gb18030CodecFor(const TCodePageCodec& codePage) {
  if (codePage.Name() != Gbk) return std::nullopt;
  try {
    return TCodePageCodec(LoadCharsetTables("GB18030", "GB18030", 54936));
  } catch (const TQuorvelError&) {
    return std::nullopt;  // a system without the converter: the code page's own, as before
  }
}

const TCodePageCodec& PageCodec() {
  static const std::optional<TCodePageCodec> gb18030 = Gb18030CodecFor(Codec());
  return gb18030 ? *gb18030 : Codec();
}

}  // namespace

void PrepareCodePage() {
  try {
    // The future of std::async waits for its thread when it goes: no thread outlives the program.
    static const std::future<void> building = std::async(std::launch::async, [] { PageCodec(); });
  } catch (const std::system_error&) {
    // No thread to be had: the tables are built at their first use, as they were before.
  }
}

std::string DocumentToUtf8(std::string_view document) { return Codec().ToUtf8(document); }

std::string Utf8ToDocument(std::string_view utf8) { return Codec().FromUtf8(utf8); }

std::string DocumentCodePageName() { return Codec().Name(); }

std::string CodePagePageToUtf8(std::string_view page) { return PageCodec().ToUtf8(page); }

std::string Utf8ToCodePagePage(std::string_view utf8) { return PageCodec().FromUtf8(utf8); }
