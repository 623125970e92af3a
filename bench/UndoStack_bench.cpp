// The undo stack on a large page: ten plug-in steps of a few bytes each, what the stack holds
// for them, and taking the newest snapshot back.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "undo/UndoStack.h"

namespace {

// A page of about size bytes that does not repeat itself: lines of random words.
std::string MakeVariedPage(std::size_t size) {
  std::mt19937 random(7);
  std::string page = "<html>\r\n<head>\r\n</head>\r\n<body>\r\n";
  page.reserve(size + 200);
  while (page.size() < size) {
    page += "<p>";
    for (int word = 0; word < 12; ++word) {
      for (unsigned letter = 0, length = 2 + random() % 8; letter < length; ++letter)
        page += static_cast<char>('a' + random() % 26);
      page += ' ';
    }
    page += "</p>\r\n";
  }
  return page + "</body>\r\n</html>\r\n";
}

// The text before each of ten footer steps, pushed as the window does; held bytes as a share
// of the page.
void BM_UndoTenFooterSteps(benchmark::State& state) {
  std::string page = MakeVariedPage(static_cast<std::size_t>(state.range(0)));
  const std::size_t size = page.size();
  double held = 0;
  for (auto _ : state) {
    TUndoStack stack;
    std::string text = page;
    for (int step = 0; step < 10; ++step) {
      stack.Push(TSnapshot{TPageText(text), {}});
      text.insert(text.rfind("</body>"), "<p>footer</p>\r\n");
    }
    held = static_cast<double>(stack.HeldBytes()) / static_cast<double>(size);
  }
  state.counters["held_per_page"] = held;
}
BENCHMARK(BM_UndoTenFooterSteps)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

// Undo's copy of the newest snapshot.
void BM_UndoTop(benchmark::State& state) {
  TUndoStack stack;
  stack.Push(TSnapshot{TPageText(MakeVariedPage(static_cast<std::size_t>(state.range(0)))), {}});
  for (auto _ : state) {
    TSnapshot snapshot = stack.Top();
    benchmark::DoNotOptimize(snapshot.Text.Bytes.data());
  }
}
BENCHMARK(BM_UndoTop)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
