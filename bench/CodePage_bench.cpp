// Conversion of a large page between the document code page and UTF-8, both ways, as Open and
// Save do it. Bytes per second count the input of each conversion.
#include <benchmark/benchmark.h>

#include <string>

#include "text/CharsetPrescan.h"
#include "text/CodePage.h"
#include "text/PageEncoding.h"

namespace {

// A page of about size bytes, mostly markup and English with a Chinese sentence in every
// paragraph (GB18030 two-byte characters, about a tenth of the bytes).
std::string MakeDocument(std::size_t size) {
  std::string page = "<html>\r\n<head>\r\n<title>Bench</title>\r\n</head>\r\n<body>\r\n";
  const std::string block =
      "<p class=\"note\">Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
      "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud.</p>\r\n"
      "<p>\xCE\xC4\xBC\xFE\xD2\xD1\xBE\xAD\xD0\xDE\xB8\xC4\xA3\xAC\xCA\xC7\xB7\xF1\xB1\xA3\xB4\xE6"
      "\xA3\xBF</p>\r\n";
  page.reserve(size + block.size());
  while (page.size() < size) page += block;
  return page + "</body>\r\n</html>\r\n";
}

constexpr std::size_t PageSize = 20 << 20;

void BM_DocumentToUtf8(benchmark::State& state) {
  const std::string document = MakeDocument(PageSize);
  for (auto _ : state) {
    std::string utf8 = DocumentToUtf8(document);
    benchmark::DoNotOptimize(utf8.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(BM_DocumentToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8ToDocument(benchmark::State& state) {
  const std::string utf8 = DocumentToUtf8(MakeDocument(PageSize));
  for (auto _ : state) {
    std::string document = Utf8ToDocument(utf8);
    benchmark::DoNotOptimize(document.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToDocument)->Unit(benchmark::kMillisecond);

// Open's conversion of the page in the code page and of the same page in UTF-8: the encoding
// found out, then the text for the editor. The UTF-8 page should be no slower.
void OpenPage(benchmark::State& state, const TPageText& page) {
  for (auto _ : state) {
    const TPageEncoding encoding = DetectPageEncoding(page.View());
    std::string utf8 = PageToUtf8(page, encoding);
    benchmark::DoNotOptimize(utf8.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
void BM_OpenCodePagePage(benchmark::State& state) { OpenPage(state, TPageText(MakeDocument(PageSize))); }
void BM_OpenUtf8Page(benchmark::State& state) {
  OpenPage(state, TPageText(DocumentToUtf8(MakeDocument(PageSize))));
}
BENCHMARK(BM_OpenCodePagePage)->Unit(benchmark::kMillisecond);

// Finding the encoding alone, for an undeclared 20 MB page that is not UTF-8: the UTF-8 check,
// the detector on its sample and, for a single-byte guess, the code page check of the sample.
void BM_DetectUndeclaredPage(benchmark::State& state) {
  const std::string page = MakeDocument(PageSize);
  for (auto _ : state) benchmark::DoNotOptimize(DetectPageEncoding(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_DetectUndeclaredPage)->Unit(benchmark::kMillisecond);

// Open of a UTF-16 page as Windows writes it: the mark, then UTF-16 to the editor's UTF-8.
void BM_OpenUtf16Page(benchmark::State& state) {
  const std::string page = PageTextToFile(TPageText(DocumentToUtf8(MakeDocument(PageSize))),
                                          TPageEncoding{TPageEncoding::Utf16Le, {}, true})
                               .Bytes;
  for (auto _ : state) {
    const TPageEncoding encoding = DetectPageEncoding(page);
    std::string utf8 = PageToUtf8(FileToPageText(TFileText(page), encoding), encoding);
    benchmark::DoNotOptimize(utf8.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_OpenUtf16Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenUtf8Page)->Unit(benchmark::kMillisecond);

void BM_SaveUtf8Page(benchmark::State& state) {
  const std::string utf8 = DocumentToUtf8(MakeDocument(PageSize));
  const TPageEncoding encoding{TPageEncoding::Utf8, {}};
  for (auto _ : state) {
    TPageText page = Utf8ToPage(utf8, encoding);
    benchmark::DoNotOptimize(page.Bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_SaveUtf8Page)->Unit(benchmark::kMillisecond);

// The declaration's look through a head whose <meta> holds 10,000 distinct attributes before its
// charset: each attribute is looked at once, whatever came before it.
void BM_DeclarationAfterManyAttributes(benchmark::State& state) {
  std::string head = "<html><head><meta";
  for (int i = 0; i < 10000; ++i) head += " a" + std::to_string(i);  // 59 KB, within the look's 64 KiB
  head += " charset=big5></head>";
  for (auto _ : state) benchmark::DoNotOptimize(DeclaredCharset(head));
}
BENCHMARK(BM_DeclarationAfterManyAttributes)->Unit(benchmark::kMillisecond);

}  // namespace
