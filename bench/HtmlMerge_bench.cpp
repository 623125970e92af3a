// The merge of a plug-in's pieces on large pages, beside a plain copy of the same page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "plugins/HtmlMerge.h"
#include "plugins/PlugInStep.h"

namespace {

// A page of about size bytes: a head and a body of paragraphs with a marker of each kind every
// few hundred bytes, so every step has plenty to insert.
std::string MakePage(std::size_t size) {
  std::string page = "<html>\r\n<head>\r\n<title>Bench</title>\r\n</head>\r\n";
  const std::string block =
      "<body>\r\n<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
      "incididunt ut labore et dolore magna aliqua.</p>\r\n</head>\r\n"
      "<p>Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
      "aliquip.</p>\r\n</body>\r\n";
  page.reserve(size + block.size());
  while (page.size() < size) page += block;
  return page + "</html>\r\n";
}

void BM_MergePieces(benchmark::State& state) {
  const std::string page = MakePage(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string merged = MergePieces(page, "<hr>\r\n", "bgcolor=\"#FFFFE0\"", "<style>p{}</style>\r\n");
    benchmark::DoNotOptimize(merged.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergePieces)
    ->Arg(1 << 20)
    ->Arg(5 << 20)
    ->Arg(10 << 20)
    ->Arg(20 << 20)
    ->Arg(40 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same by the general way, which streams the page through one stage per step: what the merge
// costs when a piece could make or break a marker.
void BM_MergePiecesStreamed(benchmark::State& state) {
  const std::string page = MakePage(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TMergedPage merged =
        MergeAtSelectionStreamed(page, 0, 0, {}, "<hr>\r\n", "bgcolor=\"#FFFFE0\"", "<style>p{}</style>\r\n");
    benchmark::DoNotOptimize(merged.Text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_MergePiecesStreamed)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

// The whole plug-in step: the fragment in place of a selection near the top, the merge, and
// the whole-text line rule.
void BM_PlugInStep(benchmark::State& state) {
  const TPageText page(MakePage(static_cast<std::size_t>(state.range(0))));
  const TPagePieces pieces{TPageText("<b>x</b>"), TPageText("<hr>\r\n"), TPageText("bgcolor=\"#FFFFE0\""),
                           TPageText("<style>p{}</style>\r\n")};
  for (auto _ : state) {
    TPlugInStep step = ComputePlugInStep(page, TPageRange{100, 110}, pieces);
    benchmark::DoNotOptimize(step.Text.Bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_PlugInStep)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

// The floor: one copy of the same page.
void BM_CopyPage(benchmark::State& state) {
  const std::string page = MakePage(static_cast<std::size_t>(state.range(0)));
  std::string copy(page.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), page.data(), page.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_CopyPage)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

// A copy into a freshly allocated string, as every merge step makes: the fresh pages cost too.
void BM_CopyPageFresh(benchmark::State& state) {
  const std::string page = MakePage(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string copy = page;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_CopyPageFresh)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
