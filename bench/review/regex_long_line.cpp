// The cost of Replace All's regular-expression search on a page of one long line, against the
// same matches on lines of their own. Replace All asks for the next match from the end of the
// last one; each search reads on from there (it once read the whole line from its start again).
//   g++ -std=c++20 -O2 -I. bench/review/regex_long_line.cpp text/TextSearch.cpp text/Utf8.cpp
//       text/TextLines.cpp -o /tmp/regex_long_line && /tmp/regex_long_line 8000
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/TextSearch.h"

namespace {

// Every match of "<b>" from the start, each search from the last match's end, as Replace All.
double AllMatches(const std::string& text, std::size_t& count) {
  const TRegexSearch search("<b>", true, false);
  const auto start = std::chrono::steady_clock::now();
  count = 0;
  for (std::size_t from = 0;;) {
    const auto match = search.FindForward(text, from, text.size());
    if (!match) break;
    ++count;
    from = match->End;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 8000;
  std::string oneLine, lines;
  for (std::size_t i = 0; i < n; ++i) {
    oneLine += "<b>x</b> ";
    lines += "<b>x</b>\r\n";
  }
  std::size_t count = 0;
  const double single = AllMatches(oneLine, count);
  std::printf("one line of %zu bytes: %zu matches in %.2f s\n", oneLine.size(), count, single);
  const double many = AllMatches(lines, count);
  std::printf("%zu lines: %zu matches in %.2f s\n", n, count, many);
}
