// Saving a large page: the usual replacement by rename beside the in-place write that a file
// with a second hard link takes, and loading it back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;

// A private folder holding page.htm of size bytes, with a second name for it when linked.
class TPageFolder {
 public:
  TPageFolder(std::size_t size, bool linked) {
    std::random_device random;
    FDir = fs::temp_directory_path() / ("quorvel_bench_" + std::to_string(random()));
    fs::create_directories(FDir);
    FPage = std::string(size, 'x');
    SaveFileBytes(Page(), FPage);
    if (linked) fs::create_hard_link(Page(), FDir / "other.htm");
  }
  ~TPageFolder() {
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }
  fs::path Page() const { return FDir / "page.htm"; }
  const std::string& Text() const { return FPage; }

 private:
  fs::path FDir;
  std::string FPage;
};

void SaveBench(benchmark::State& state, bool linked) {
  const TPageFolder folder(static_cast<std::size_t>(state.range(0)), linked);
  for (auto _ : state) SaveFileBytes(folder.Page(), folder.Text());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SaveByRename(benchmark::State& state) { SaveBench(state, false); }
void BM_SaveInPlace(benchmark::State& state) { SaveBench(state, true); }

void BM_Load(benchmark::State& state) {
  const TPageFolder folder(static_cast<std::size_t>(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(LoadFileBytes(folder.Page()).data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_SaveByRename)->Arg(1 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveInPlace)->Arg(1 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
