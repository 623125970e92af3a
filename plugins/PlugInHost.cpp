// The editor's side of the plug-in hosts: the folder scan and the calls, each through a host
// process spoken to over the host protocol. Every byte from a host is checked before use.
#include "plugins/PlugInHost.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/DynamicLibrary.h"
#include "platform/HostProcess.h"
#include "platform/SystemPaths.h"
#include "plugins/HostClient.h"
#include "text/CodePage.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

namespace {

using TClock = std::chrono::steady_clock;

// The waiter asked to stop.
struct THostStopped {};

unsigned char LowerAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Case-insensitive order, as NTFS lists a folder; names equal but for case keep byte order, so
// the menu comes out the same on every run.
bool PlugInFileOrder(const std::string& a, const std::string& b) {
  const auto lowerLess = [](char x, char y) { return LowerAscii(x) < LowerAscii(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
  return a < b;
}

std::string FormatFaultMessage(const char* messageTemplate, const std::string& plugInName) {
  std::string message = messageTemplate;
  const std::size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, DocumentToUtf8(plugInName));
  return message;
}

}  // namespace

TPlugInFaultError::TPlugInFaultError(const char* messageTemplate, const std::string& plugInName)
    : TQuorvelError(FormatFaultMessage(messageTemplate, plugInName)) {}

// ---- Scan --------------------------------------------------------------------------------

namespace {

// The name and description the editor lists, when the library answered both within the
// contract. A name or a description without its NUL is dropped together with the plug-in rather
// than cut at the buffer's end: such a plug-in has not kept the contract, and a cut could split a
// character.
std::optional<TPlugInInfo> ListedPlugIn(const THostQueryReply& reply, const std::string& fileName) {
  const auto kept = [](const std::optional<THostBuffer>& buffer) { return buffer && buffer->HasNul && !buffer->GuardHit; };
  if (!reply.Library.Loaded || !kept(reply.Name) || !kept(reply.Description)) return std::nullopt;
  return TPlugInInfo{reply.Name->Text, reply.Description->Text, fileName};
}

// How a library's question at the scan went.
enum class TScanAnswer { Answered, HostEnded, TimedOut, Stopped };

// Asks the library at path in the host for program, starting one when none runs; the answer is
// awaited until answerBy (when not given: ScanAnswerTime from the question, which sets answerBy).
// A host that is lost is ended, and the library left out; so is one asked while stop is set.
std::optional<TPlugInInfo> QueryInHost(std::unique_ptr<THostClient>& host, const std::filesystem::path& program,
                                       const std::string& path, const std::string& fileName, TScanAnswer& answer,
                                       std::optional<TClock::time_point>& answerBy, const std::atomic<bool>& stop) {
  answer = TScanAnswer::HostEnded;
  auto deadline = TClock::now() + HostStartTime;
  const auto tick = [&] {
    if (stop.load()) {
      answer = TScanAnswer::Stopped;
      throw THostLost();
    }
    if (TClock::now() <= deadline) return;
    answer = TScanAnswer::TimedOut;
    throw THostLost();
  };
  try {
    if (!host) {
      host = std::make_unique<THostClient>(program);
      host->Greet(tick);
    }
    if (!answerBy) answerBy = TClock::now() + ScanAnswerTime;
    deadline = *answerBy;
    const THostQueryReply reply = host->Query(path, QueryBoth, tick);
    answer = TScanAnswer::Answered;
    if (!reply.Released) {
      // Its release ended the host, after a whole answer: the next library gets a new host.
      host->Kill();
      host.reset();
    }
    return ListedPlugIn(reply, fileName);
  } catch (const THostLost&) {
  }
  host->Kill();
  host.reset();
  return std::nullopt;
}

}  // namespace

std::vector<TPlugInInfo> ScanPlugIns(const std::string& dir) {
  const std::atomic<bool> never{false};
  return ScanPlugIns(dir, TScanProgress{}, never);
}

std::vector<TPlugInInfo> ScanPlugIns(const std::string& dir, const TScanProgress& progress,
                                     const std::atomic<bool>& stop) {
  std::vector<std::string> files;
  for (const std::filesystem::path& file : ListLibraryFiles(PathFromUtf8(dir))) files.push_back(PathToUtf8(file));
  std::sort(files.begin(), files.end(), PlugInFileOrder);
  // One host per host program (on Windows there is one per machine type).
  std::map<std::filesystem::path, std::unique_ptr<THostClient>> hosts;
  std::vector<TPlugInInfo> plugIns;
  for (const std::string& file : files) {
    if (stop.load()) break;
    const std::filesystem::path program = HostProgramFor(PathFromUtf8(dir + file));
    if (program.empty()) continue;
    if (progress.Asking) progress.Asking(file);
    std::unique_ptr<THostClient>& host = hosts[program];
    const bool shared = host != nullptr;
    TScanAnswer answer;
    std::optional<TClock::time_point> answerBy;
    std::optional<TPlugInInfo> info = QueryInHost(host, program, dir + file, file, answer, answerBy, stop);
    if (answer == TScanAnswer::Stopped) break;
    // A host that has answered earlier libraries may end from what one of them left behind (a
    // thread still running after its release, say): the library is asked once more, alone,
    // within the time left of its first asking, so a library that ends its host costs the
    // start-up no more than one that hangs.
    if (answer == TScanAnswer::HostEnded && shared && answerBy && TClock::now() < *answerBy)
      info = QueryInHost(host, program, dir + file, file, answer, answerBy, stop);
    if (!info) continue;
    if (progress.Found) progress.Found(*info);
    plugIns.push_back(std::move(*info));
  }
  return plugIns;
}

std::string_view TrimSelection(std::string_view selectedText) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!selectedText.empty() && blank(selectedText.front())) selectedText.remove_prefix(1);
  while (!selectedText.empty() && blank(selectedText.back())) selectedText.remove_suffix(1);
  return selectedText;
}

// ---- Calls -------------------------------------------------------------------------------

namespace {

// The contract's checks on what the plug-in wrote. An overrun, of a piece or of the selection
// it was lent, counts even with a false result: the plug-in wrote where it had no right to. A piece without its NUL drops the whole result
// rather than being cut at 10000 bytes: the plug-in has broken the contract, and a cut piece
// could leave half a tag or half a character.
TPlugInResult CheckedResult(THostCallReply reply, const std::string& plugInName) {
  for (const THostBuffer& piece : reply.Pieces)
    if (piece.GuardHit) throw TPlugInFaultError(PlugInOverrunText, plugInName);
  if (reply.SelectionOverrun) throw TPlugInFaultError(PlugInOverrunText, plugInName);
  if ((reply.Result & 0xFF) == QUORVEL_FALSE) return {};
  for (const THostBuffer& piece : reply.Pieces)
    if (!piece.HasNul) throw TPlugInFaultError(PlugInNoEndText, plugInName);
  return TPlugInResult{true, std::move(reply.Pieces[0].Text), std::move(reply.Pieces[1].Text),
                       std::move(reply.Pieces[2].Text), std::move(reply.Pieces[3].Text)};
}

// Starts the host for the library at path and loads the library there for good.
// running names the host from its start on, so the waiter knows its process.
std::unique_ptr<THostClient> StartHost(const std::string& path, const THostClient::TTick& tick,
                                       THostClient*& running) {
  const std::filesystem::path program = HostProgramFor(PathFromUtf8(path));
  if (program.empty()) throw TPlugInLoadError();
  auto host = std::make_unique<THostClient>(program);
  running = host.get();
  try {
    host->Greet(tick);
    const THostLibrary library = host->Load(path, tick);
    if (!library.Loaded || !library.HasHtml) throw TPlugInLoadError();
    return host;
  } catch (...) {
    running = nullptr;
    host->Kill();
    throw;
  }
}

}  // namespace

TPlugInHosts::TPlugInHosts() = default;

bool TPlugInHosts::ReapEnded() {
  for (auto host = FHosts.begin(); host != FHosts.end();)
    host = host->second->HasEnded() ? FHosts.erase(host) : std::next(host);
  return !FHosts.empty();
}
TPlugInHosts::~TPlugInHosts() = default;

TPlugInResult TPlugInHosts::Invoke(const std::string& dir, const TPlugInInfo& plugIn, std::uintptr_t ownerWindow,
                                   std::string_view selectedText, const TPlugInWaiter& waiter) {
  const std::string path = dir + plugIn.FileName;
  std::optional<std::string> selection;
  if (const std::string_view trimmed = TrimSelection(selectedText); !trimmed.empty()) selection = std::string(trimmed);
  const auto start = TClock::now();
  THostClient* running = nullptr;
  const auto tick = [&] {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start);
    if (waiter(elapsed, running != nullptr ? running->ProcessNumber() : 0) == TWaitAnswer::Stop)
      throw THostStopped();
  };
  ReapEnded();
  auto found = FHosts.find(path);
  // A host that is lost or stopped is ended at once, with whatever it started; the next call
  // of the plug-in starts a new one.
  const auto endHost = [&] {
    if (found == FHosts.end()) return;
    found->second->Kill();
    FHosts.erase(found);
  };
  try {
    if (found == FHosts.end()) found = FHosts.emplace(path, StartHost(path, tick, running)).first;
    running = found->second.get();
    return CheckedResult(found->second->Call(ownerWindow, selection, tick), plugIn.Name);
  } catch (const THostStopped&) {
    endHost();
    throw TPlugInStoppedError(plugIn.Name);
  } catch (const THostLost&) {
    endHost();
    throw TPlugInCrashError(plugIn.Name);
  } catch (const TPlugInFaultError&) {
    throw;  // the reply was read whole: the host is in step and stays
  } catch (...) {
    // Anything else (the waiter's own failure, say) leaves the call unanswered in the channel,
    // where its late reply would pass for the next call's.
    endHost();
    throw;
  }
}
