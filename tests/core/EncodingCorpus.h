// A labelled corpus of pages without a declaration: text samples in several languages (UTF-8
// files in tests/fixtures/encoding-corpus) converted into the encodings their readers use, each
// whole, by its first paragraph and by its first sentence.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/PageEncoding.h"

struct TCorpusPage {
  std::string Name;         // sample, encoding and length, such as "ja Shift_JIS whole"
  std::string Label;        // the encoding the page is in, as the user would name it
  TPageEncoding Encoding;   // what Open should find
  std::string Bytes;
};

inline std::string CorpusSample(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + "/" + name + ".txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The corpus; samples that cannot be read, or encodings the platform cannot convert, are left
// out (the count shows it).
inline std::vector<TCorpusPage> MakeEncodingCorpus(const std::string& dir) {
  const struct {
    const char* Sample;
    std::vector<const char*> Charsets;  // "GB18030" is the document code page
  } samples[] = {
      {"zh-hans", {"GB18030"}},
      {"zh-hant", {"Big5", "GB18030"}},
      {"ja", {"Shift_JIS", "EUC-JP"}},
      {"ko", {"EUC-KR"}},
      {"ru", {"windows-1251", "KOI8-R", "IBM866", "ISO-8859-5"}},
      {"fr", {"windows-1252"}},
      {"de", {"windows-1252"}},
      {"el", {"windows-1253", "ISO-8859-7"}},
      {"pl", {"windows-1250", "ISO-8859-2"}},
  };
  std::vector<TCorpusPage> pages;
  for (const auto& sample : samples) {
    const std::string text = CorpusSample(dir, sample.Sample);
    if (text.empty()) continue;
    const std::string paragraph = text.substr(0, text.find('\n'));
    std::size_t sentenceEnd = paragraph.find("。");
    if (sentenceEnd != std::string::npos) sentenceEnd += 3;
    else sentenceEnd = paragraph.find(". ") != std::string::npos ? paragraph.find(". ") + 1 : paragraph.size();
    const struct {
      const char* Length;
      std::string Text;
    } lengths[] = {{"whole", text}, {"paragraph", paragraph}, {"sentence", paragraph.substr(0, sentenceEnd)}};
    for (const char* charset : sample.Charsets) {
      const bool codePage = std::string(charset) == "GB18030";
      const TPageEncoding encoding = codePage ? TPageEncoding{} : TPageEncoding::OfCharset(charset);
      for (const auto& length : lengths) {
        std::string html = "<html>\r\n<head>\r\n<title>Page</title>\r\n</head>\r\n<body>\r\n";
        std::istringstream lines(length.Text);
        for (std::string line; std::getline(lines, line);) html += "<p>" + line + "</p>\r\n";
        html += "</body>\r\n</html>\r\n";
        try {
          pages.push_back({std::string(sample.Sample) + " " + charset + " " + length.Length, charset, encoding,
                           Utf8ToPage(html, encoding).Bytes});
        } catch (const TQuorvelError&) {
          // No converter for it here, or a character it lacks.
        }
      }
    }
  }
  return pages;
}
