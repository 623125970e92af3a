// Plug-in calls through a host process beside the same call made in this process, the first
// call of a plug-in (its host's start) and the start-up scan of a folder of 200 plug-ins.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/SystemPaths.h"
#include "plugins/GuardedBuffer.h"
#include "plugins/HtmlMerge.h"
#include "plugins/PlugInHost.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

namespace {

// The new-document page, all of it selected: the largest selection a fresh page hands over.
const std::string TemplatePage =
    "<html>\r\n<head>\r\n<title>Untitled</title>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
    "</head>\r\n<body> \r\n</body>\r\n</html>\r\n";

const std::string PlugInDir = QUORVEL_PLUGIN_DIR;
std::string Library() { return std::string("Bold") + LibrarySuffix(); }

TWaitAnswer KeepWaiting(std::chrono::milliseconds, long) { return TWaitAnswer::Continue; }

// The call as the editor made it before plug-ins had hosts: guarded buffers, the call, the checks.
void BM_CallInProcess(benchmark::State& state) {
  TDynamicLibrary library = TDynamicLibrary::Load(PlugInDir + Library());
  const auto getHtml = library.Lookup<TGetPlugInHTML>(QUORVEL_GET_PLUGIN_HTML);
  if (getHtml == nullptr) return state.SkipWithError("sample plug-in missing");
  const std::string selection(TrimSelection(TemplatePage));
  for (auto _ : state) {
    std::array<TGuardedBuffer, 4> pieces{TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE),
                                         TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE)};
    getHtml(0, selection.c_str(), pieces[0].Data(), pieces[1].Data(), pieces[2].Data(), pieces[3].Data());
    for (const TGuardedBuffer& piece : pieces) benchmark::DoNotOptimize(piece.GuardIntact() && piece.Text());
  }
}
BENCHMARK(BM_CallInProcess)->Unit(benchmark::kMicrosecond);

void BM_CallThroughRunningHost(benchmark::State& state) {
  TPlugInHosts hosts;
  const TPlugInInfo bold{"", "", Library()};
  hosts.Invoke(PlugInDir, bold, 0, TemplatePage, KeepWaiting);  // starts the host
  for (auto _ : state) benchmark::DoNotOptimize(hosts.Invoke(PlugInDir, bold, 0, TemplatePage, KeepWaiting));
}
BENCHMARK(BM_CallThroughRunningHost)->Unit(benchmark::kMicrosecond);

// The first choice of a plug-in: the host starts, loads the library and answers the call. The
// end of the hosts afterwards is not counted.
void BM_FirstCallStartsTheHost(benchmark::State& state) {
  const TPlugInInfo bold{"", "", Library()};
  for (auto _ : state) {
    auto hosts = std::make_unique<TPlugInHosts>();
    benchmark::DoNotOptimize(hosts->Invoke(PlugInDir, bold, 0, TemplatePage, KeepWaiting));
    state.PauseTiming();
    hosts.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstCallStartsTheHost)->Unit(benchmark::kMillisecond);

// A folder of 200 copies of a sample plug-in, each a library of its own to the loader.
class TScanFolder {
 public:
  explicit TScanFolder(int count)
      : FPath(std::filesystem::temp_directory_path() / ("quorvel_bench_scan_" + std::to_string(GetProcessNumber()))) {
    std::filesystem::create_directories(FPath);
    for (int i = 0; i < count; ++i)
      std::filesystem::copy_file(PlugInDir + Library(), FPath / ("p" + std::to_string(i) + LibrarySuffix()),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  ~TScanFolder() { std::filesystem::remove_all(FPath); }
  std::string Dir() const { return FPath.string() + PathDelimiter(); }

 private:
  std::filesystem::path FPath;
};

void BM_ScanOf200PlugIns(benchmark::State& state) {
  const TScanFolder folder(200);
  for (auto _ : state) {
    const std::vector<TPlugInInfo> found = ScanPlugIns(folder.Dir());
    if (found.size() != 200) return state.SkipWithError("not every plug-in was listed");
  }
}
BENCHMARK(BM_ScanOf200PlugIns)->Unit(benchmark::kMillisecond);

}  // namespace
