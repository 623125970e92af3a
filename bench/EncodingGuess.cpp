// Prints, for each encoding of the labelled corpus, the share of undeclared pages Open finds
// the right encoding for, and checks that every page round-trips byte for byte.
//   quorvel_encoding_guess [corpus folder]
#include <cstdio>
#include <map>
#include <string>

#include "tests/core/EncodingCorpus.h"
#include "text/CharsetGuess.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : QUORVEL_CORPUS_DIR;
  const std::vector<TCorpusPage> corpus = MakeEncodingCorpus(dir);
  if (corpus.empty()) {
    std::fprintf(stderr, "no corpus in %s\n", dir.c_str());
    return 2;
  }
  struct TTally {
    int Right = 0, RightText = 0, All = 0;
  };
  std::map<std::string, TTally> byLabel;
  int right = 0, rightTexts = 0, roundTrips = 0;
  for (const TCorpusPage& page : corpus) {
    const TPageEncoding found = DetectPageEncoding(page.Bytes);
    const bool isRight = found == page.Encoding;
    // Another encoding with the same bytes for this text (ISO-8859-7 and windows-1253 for most
    // Greek) shows the right text all the same.
    const bool rightText = PageToUtf8(TPageText(page.Bytes), found) == PageToUtf8(TPageText(page.Bytes), page.Encoding);
    const bool backAsItWas = Utf8ToPage(PageToUtf8(TPageText(page.Bytes), found), found).Bytes == page.Bytes;
    TTally& tally = byLabel[page.Label];
    ++tally.All;
    tally.Right += isRight;
    tally.RightText += rightText;
    right += isRight;
    rightTexts += rightText;
    roundTrips += backAsItWas;
    if (!isRight) std::printf("  wrong: %-32s opened as %s\n", page.Name.c_str(), EncodingDisplayName(found).c_str());
    if (!backAsItWas) std::printf("  NOT BYTE-EXACT: %s\n", page.Name.c_str());
  }
  std::printf("detector: %s\n", HasCharsetDetector() ? "uchardet" : "none (the code page for every undeclared page)");
  std::printf("%-14s %6s %6s %7s %11s\n", "encoding", "pages", "right", "share", "right text");
  const auto row = [](const std::string& label, int all, int rightOnes, int rightText) {
    std::printf("%-14s %6d %6d %6.0f%% %10.0f%%\n", label.c_str(), all, rightOnes, 100.0 * rightOnes / all,
                100.0 * rightText / all);
  };
  for (const auto& [label, tally] : byLabel) row(label, tally.All, tally.Right, tally.RightText);
  row("all", static_cast<int>(corpus.size()), right, rightTexts);
  std::printf("byte-exact round trips: %d of %zu\n", roundTrips, corpus.size());
  return roundTrips == static_cast<int>(corpus.size()) ? 0 : 1;
}
