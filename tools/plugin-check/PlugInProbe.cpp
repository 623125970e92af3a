// The checker's runs of a plug-in library through the plug-in host program, and the selections
// it calls every plug-in with.
#include "tools/plugin-check/PlugInProbe.h"

#include <csignal>
#include <iostream>
#include <streambuf>
#include <thread>

#include "platform/HostProcess.h"
#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"
#include "plugins/HostClient.h"
#include "plugins/PlugInHost.h"

TProbeSelection MakeSelection(std::string label, std::string bytes) {
  // The editor hands over the selection without the blanks at its ends, and NULL when nothing is left.
  const std::string_view trimmed = TrimSelection(bytes);
  std::optional<std::string> passed;
  if (!trimmed.empty()) passed = std::string(trimmed);
  return {std::move(label), std::move(bytes), std::move(passed)};
}

std::vector<TProbeSelection> StandardSelections() {
  std::string long9999;
  while (long9999.size() < 9999) long9999 += "0123456789abcdef";
  long9999.resize(9999);
  return {
      MakeSelection("none", ""),
      MakeSelection("blanks only", " \t\r\n "),
      MakeSelection("ASCII", "Hello, world"),
      // "你好，世界" in GB18030, the document code page of these builds.
      MakeSelection("Chinese", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7"),
      MakeSelection("9999 bytes", long9999),
      MakeSelection("blanks at the ends", "\r\n  Hello  \t"),
  };
}

namespace {

using TClock = std::chrono::steady_clock;

// The step ran out of its time.
struct TTimedOut {};

// How long a host is watched after it released a library at the start-up questions.
constexpr std::chrono::milliseconds ReleaseWatchTime{150};

// How long a lost host gets to end by itself, so that its signal or exit status is known.
constexpr std::chrono::milliseconds EndTime{2000};

TProbeBuffer ProbeBufferOf(const THostBuffer& buffer) { return {buffer.Text, buffer.HasNul, !buffer.GuardHit}; }

TProbeEnd EndOf(const THostProcessEnd& end) {
#ifndef _WIN32
  // A host whose channel breaks ends itself and its group with SIGKILL; the checker has not
  // sent one yet when it reads the end.
  if (end.Signalled && end.Code == SIGKILL) return {TProbeEnd::Broke, end.Code, 0, {}};
#endif
  if (end.Signalled) return {TProbeEnd::Crashed, end.Code, 0, {}};
  return {TProbeEnd::Exited, 0, end.Code, {}};
}

void TakeLibrary(const THostLibrary& library, TQueryProbe& probe) {
  if (!library.Loaded) probe.End = {TProbeEnd::LoadFailed, 0, 0, library.LoadError};
  probe.ExportsKnown = library.Loaded;
  probe.HasName = library.HasName;
  probe.HasDescription = library.HasDescription;
  probe.HasHtml = library.HasHtml;
}

}  // namespace

namespace {

// A stream buffer over a C file: std::cout's way to the moved standard output.
class TFileBuffer : public std::streambuf {
 public:
  explicit TFileBuffer(std::FILE* file) : FFile(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, FFile) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    return static_cast<std::streamsize>(std::fwrite(bytes, 1, static_cast<std::size_t>(count), FFile));
  }
  int sync() override { return std::fflush(FFile) == 0 ? 0 : -1; }

 private:
  std::FILE* FFile;
};

}  // namespace

void ReportThrough(std::FILE* report) {
  if (report == nullptr) return;
  // Never freed: std::cout is flushed through it as the process ends.
  std::cout.rdbuf(new TFileBuffer(report));
}

TPlugInProbe::TPlugInProbe(std::chrono::milliseconds timeout) : FTimeout(timeout) {}
TPlugInProbe::~TPlugInProbe() = default;

std::unique_ptr<THostClient> TPlugInProbe::StartHost(const std::string& library) {
  const std::filesystem::path program = HostProgramFor(PathFromUtf8(library));
  if (program.empty()) throw TQuorvelError("no plug-in host runs libraries of this machine type");
  auto host = std::make_unique<THostClient>(program);
  const auto deadline = TClock::now() + HostStartTime;
  try {
    host->Greet([&] {
      if (TClock::now() > deadline) throw THostLost();
    });
  } catch (const THostLost&) {
    host->Kill();
    throw TQuorvelError("the plug-in host program " + PathToUtf8(program) + " does not answer");
  }
  return host;
}

TProbeEnd TPlugInProbe::Run(std::unique_ptr<THostClient>& host, const TStep& step) {
  const auto deadline = TClock::now() + FTimeout;
  TProbeEnd end;
  try {
    step(*host, [&] {
      if (TClock::now() > deadline) throw TTimedOut();
    });
    return end;
  } catch (const TTimedOut&) {
    end = {TProbeEnd::Hung, 0, 0, {}};
  } catch (const THostLost&) {
    // The host ended, or its channel broke while it still runs: wait a moment for its end.
    const auto endDeadline = TClock::now() + EndTime;
    while (!host->HasEnded() && TClock::now() < endDeadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    end = host->HasEnded() ? EndOf(host->End()) : TProbeEnd{TProbeEnd::Broke, 0, 0, {}};
  }
  host->Kill();
  host.reset();
  return end;
}

TQueryProbe TPlugInProbe::Query(const std::string& library) {
  TQueryProbe probe;
  std::unique_ptr<THostClient> host = StartHost(library);
  std::optional<TProbeEnd> refused;  // the loader's refusal, which ends nothing
  probe.End = Run(host, [&](THostClient& running, const auto& tick) {
    const THostQueryReply reply = running.Query(library, QueryBoth, tick);
    TakeLibrary(reply.Library, probe);
    if (probe.End.Kind == TProbeEnd::LoadFailed) refused = probe.End;
    if (reply.Name) probe.Name = ProbeBufferOf(*reply.Name);
    if (reply.Description) probe.Description = ProbeBufferOf(*reply.Description);
  });
  if (refused && probe.End.Kind == TProbeEnd::Returned) probe.End = *refused;
  if (probe.End.Kind == TProbeEnd::Returned && host) {
    // The editor's scan goes on to the next library in the same host: a thread the library left
    // running after its release would end the host under that library's question.
    const auto until = TClock::now() + ReleaseWatchTime;
    while (!host->HasEnded() && TClock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (host->HasEnded()) probe.AfterRelease = EndOf(host->End());
  }
  if (probe.End.Kind == TProbeEnd::Returned || probe.End.Kind == TProbeEnd::LoadFailed) return probe;
  // The host was lost on the way: ask again, a step at a time in fresh hosts, to find the step
  // that loses it (loading, GetPlugInName or GetPlugInDescription). The first end stays the one
  // reported.
  for (const std::uint8_t parts : {std::uint8_t{0}, std::uint8_t{QueryName}}) {
    host = StartHost(library);
    const TProbeEnd end = Run(host, [&](THostClient& running, const auto& tick) {
      const THostQueryReply reply = running.Query(library, parts, tick);
      TQueryProbe known;
      TakeLibrary(reply.Library, known);
      probe.ExportsKnown = known.ExportsKnown;
      probe.HasName = known.HasName;
      probe.HasDescription = known.HasDescription;
      probe.HasHtml = known.HasHtml;
      if (reply.Name) probe.Name = ProbeBufferOf(*reply.Name);
    });
    if (end.Kind != TProbeEnd::Returned || !probe.HasName) break;
  }
  return probe;
}

TCallProbe TPlugInProbe::Call(const std::string& library, const std::optional<std::string>& selection) {
  TCallProbe probe;
  if (FCallHost && FLoaded != library) FCallHost.reset();
  if (!FCallHost) {
    FCallHost = StartHost(library);
    FLoaded = library;
    THostLibrary loaded;
    probe.End = Run(FCallHost, [&](THostClient& running, const auto& tick) { loaded = running.Load(library, tick); });
    if (probe.End.Kind != TProbeEnd::Returned) return probe;
    if (!loaded.Loaded || !loaded.HasHtml) {
      probe.End = {TProbeEnd::LoadFailed, 0, 0, loaded.Loaded ? "no GetPlugInHTML export" : loaded.LoadError};
      FCallHost.reset();
      return probe;
    }
  }
  probe.End = Run(FCallHost, [&](THostClient& running, const auto& tick) {
    const THostCallReply reply = running.Call(0, selection, tick);
    probe.Result = reply.Result;
    probe.Elapsed = reply.Elapsed;
    probe.SelectionWritten = reply.SelectionWritten;
    probe.SelectionOverrun = reply.SelectionOverrun;
    for (std::size_t i = 0; i < probe.Pieces.size(); ++i) probe.Pieces[i] = ProbeBufferOf(reply.Pieces[i]);
  });
  return probe;
}
