// The editor's side of the plug-in hosts: the folder scan and the calls, each through a host
// process spoken to over the host protocol. Every byte from a host is checked before use.
#include "plugins/PlugInHost.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/HostProcess.h"
#include "platform/SystemPaths.h"
#include "plugins/HostProtocol.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

namespace {

using TClock = std::chrono::steady_clock;

// The host ended, closed the channel, broke the protocol or took too long: nothing it sent is
// used, and the host is ended.
struct THostLost {};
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

// The text of a buffer as the host sent it: its bytes up to and including the first NUL, or
// the whole buffer when it holds no NUL (then nothing is returned). Anything else did not come
// from a sound host.
std::optional<std::string> BufferText(std::string_view sent, std::size_t capacity) {
  const std::size_t nul = sent.find('\0');
  if (nul == std::string_view::npos) {
    if (sent.size() == capacity) return std::nullopt;
    throw THostProtocolError("buffer neither full nor ended");
  }
  if (nul + 1 != sent.size()) throw THostProtocolError("bytes behind the NUL");
  return std::string(sent.substr(0, nul));
}

}  // namespace

// One running host and the editor's end of its channel.
class TPlugInHostConnection {
 public:
  using TTick = std::function<void()>;

  explicit TPlugInHostConnection(const std::filesystem::path& program) : FProcess(THostProcess::Start(program)) {}

  // Waits for the host's greeting and checks its protocol version.
  void Greet(const TTick& tick) {
    const std::string payload = Exchange({}, THostMessage::Hello, tick);
    TFrameReader hello(payload);
    if (hello.Number() != HostProtocolVersion) throw THostLost();
    hello.End();
  }

  // Sends request and returns the payload of the reply, which must be of type replyType. tick
  // runs about every WaiterInterval meanwhile and may throw to end the wait. Throws THostLost
  // when the host ends or its reply breaks the protocol.
  std::string Exchange(const std::string& request, THostMessage replyType, const TTick& tick) {
    // Bytes already waiting before a request was sent were never asked for: the host is out of
    // step with the editor.
    if (!request.empty()) {
      if (!Receive() || !FIn.empty()) throw THostLost();
      ++FRequests;
    }
    std::size_t sent = 0;
    auto nextTick = TClock::now() + WaiterInterval;
    bool ended = false;
    for (;;) {
      if (std::optional<std::string> reply = TakeFrame(replyType)) {
        if (sent < request.size()) throw THostLost();  // answered what it has not read
        if (!FIn.empty()) throw THostLost();            // and said more than the answer
        return std::move(*reply);
      }
      if (ended) throw THostLost();
      const bool writing = sent < request.size();
      const auto now = TClock::now();
      if (now >= nextTick) {
        tick();
        nextTick = now + WaiterInterval;
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - TClock::now());
      FProcess->Wait(writing, static_cast<int>(std::max<std::int64_t>(0, wait.count()) + 1));
      if (writing) {
        const std::ptrdiff_t n = FProcess->Write(request.data() + sent, request.size() - sent);
        if (n < 0) throw THostLost();
        sent += static_cast<std::size_t>(n);
      }
      // A host that has ended may still have left its last bytes in the channel: read them once
      // more before giving up on it. A process it started can keep the channel open, so the end
      // of the host itself is watched and not only the channel.
      ended = FProcess->HasEnded();
      if (!Receive()) ended = true;
    }
  }

  void Kill() { FProcess->Kill(); }
  long ProcessNumber() const { return FProcess->ProcessNumber(); }
  bool HasEnded() { return FProcess->HasEnded(); }

 private:
  // Reads what has arrived; false once the channel is closed and drained.
  bool Receive() {
    std::array<char, 65536> buffer;
    for (;;) {
      const std::ptrdiff_t n = FProcess->Read(buffer.data(), buffer.size());
      if (n < 0) return false;
      if (n == 0) return true;
      FIn.append(buffer.data(), static_cast<std::size_t>(n));
      if (FIn.size() > FrameHeaderSize + MaxHostPayloadSize) throw THostLost();
    }
  }

  std::optional<std::string> TakeFrame(THostMessage type) {
    if (FIn.size() < FrameHeaderSize) return std::nullopt;
    const TFrameHeader header = ParseFrameHeader(FIn.data());
    if (header.Type != type || header.Size > MaxHostPayloadSize || header.Sequence != FRequests) throw THostLost();
    if (FIn.size() < FrameHeaderSize + header.Size) return std::nullopt;
    std::string payload = FIn.substr(FrameHeaderSize, header.Size);
    FIn.erase(0, FrameHeaderSize + header.Size);
    return payload;
  }

  std::unique_ptr<THostProcess> FProcess;
  std::string FIn;
  std::uint64_t FRequests = 0;  // requests sent; the reply to the last one carries this number
};

TPlugInFaultError::TPlugInFaultError(const char* messageTemplate, const std::string& plugInName)
    : TQuorvelError(FormatFaultMessage(messageTemplate, plugInName)) {}

// ---- Scan --------------------------------------------------------------------------------

namespace {

std::optional<TPlugInInfo> ParseQueryReply(const std::string& payload, const std::string& fileName) {
  TFrameReader reply(payload);
  if (static_cast<TQueryStatus>(reply.Byte()) != TQueryStatus::Answered) {
    reply.End();
    return std::nullopt;
  }
  // A name or a description without its NUL is dropped together with the plug-in rather than
  // cut at the buffer's end: such a plug-in has not kept the contract, and a cut could split a
  // character.
  std::optional<std::string> name = BufferText(reply.Bytes(QUORVEL_NAME_SIZE), QUORVEL_NAME_SIZE);
  std::optional<std::string> description = BufferText(reply.Bytes(QUORVEL_NAME_SIZE), QUORVEL_NAME_SIZE);
  reply.End();
  if (!name || !description) return std::nullopt;
  return TPlugInInfo{std::move(*name), std::move(*description), fileName};
}

// Asks the library at path in the host for program, starting one when none runs. A host that
// is lost is ended, and the library left out.
std::optional<TPlugInInfo> QueryInHost(std::unique_ptr<TPlugInHostConnection>& host,
                                       const std::filesystem::path& program, const std::string& path,
                                       const std::string& fileName) {
  auto deadline = TClock::now() + HostStartTime;
  const auto tick = [&] {
    if (TClock::now() > deadline) throw THostLost();
  };
  try {
    if (!host) {
      host = std::make_unique<TPlugInHostConnection>(program);
      host->Greet(tick);
    }
    deadline = TClock::now() + ScanAnswerTime;
    return ParseQueryReply(
        host->Exchange(TFrameWriter(THostMessage::Query).Bytes(path).Finish(), THostMessage::QueryReply, tick),
        fileName);
  } catch (const THostLost&) {
  } catch (const THostProtocolError&) {
  }
  host->Kill();
  host.reset();
  return std::nullopt;
}

}  // namespace

std::vector<TPlugInInfo> ScanPlugIns(const std::string& dir) {
  std::vector<std::string> files;
  for (const std::filesystem::path& file : ListLibraryFiles(PathFromUtf8(dir))) files.push_back(PathToUtf8(file));
  std::sort(files.begin(), files.end(), PlugInFileOrder);
  // One host per host program (on Windows there is one per machine type).
  std::map<std::filesystem::path, std::unique_ptr<TPlugInHostConnection>> hosts;
  std::vector<TPlugInInfo> plugIns;
  for (const std::string& file : files) {
    const std::filesystem::path program = HostProgramFor(PathFromUtf8(dir + file));
    if (program.empty()) continue;
    if (std::optional<TPlugInInfo> info = QueryInHost(hosts[program], program, dir + file, file))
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

TPlugInResult ParseCallReply(const std::string& payload, const std::string& plugInName) {
  TFrameReader reply(payload);
  const auto status = static_cast<TCallStatus>(reply.Byte());
  if (status == TCallStatus::Overrun || status == TCallStatus::NotApplied) {
    reply.End();
    if (status == TCallStatus::Overrun) throw TPlugInFaultError(PlugInOverrunText, plugInName);
    return {};
  }
  if (status != TCallStatus::Applied) throw THostProtocolError("unknown call status");
  // A piece without its NUL drops the whole result rather than being cut at 10000 bytes: the
  // plug-in has broken the contract, and a cut piece could leave half a tag or half a character.
  std::array<std::optional<std::string>, 4> texts;
  for (std::optional<std::string>& text : texts) text = BufferText(reply.Bytes(QUORVEL_HTML_SIZE), QUORVEL_HTML_SIZE);
  reply.End();
  for (const std::optional<std::string>& text : texts)
    if (!text) throw TPlugInFaultError(PlugInNoEndText, plugInName);
  return TPlugInResult{true, std::move(*texts[0]), std::move(*texts[1]), std::move(*texts[2]), std::move(*texts[3])};
}

// Starts the host for the library at path and loads the library there for good.
// running names the host from its start on, so the waiter knows its process.
std::unique_ptr<TPlugInHostConnection> StartHost(const std::string& path, const TPlugInHostConnection::TTick& tick,
                                                 TPlugInHostConnection*& running) {
  const std::filesystem::path program = HostProgramFor(PathFromUtf8(path));
  if (program.empty()) throw TPlugInLoadError();
  auto host = std::make_unique<TPlugInHostConnection>(program);
  running = host.get();
  try {
    host->Greet(tick);
    const std::string payload =
        host->Exchange(TFrameWriter(THostMessage::Load).Bytes(path).Finish(), THostMessage::LoadReply, tick);
    TFrameReader reply(payload);
    const auto status = static_cast<TLoadStatus>(reply.Byte());
    reply.End();
    if (status != TLoadStatus::Loaded) throw TPlugInLoadError();
    return host;
  } catch (...) {
    running = nullptr;
    host->Kill();
    throw;
  }
}

}  // namespace

TPlugInHosts::TPlugInHosts() = default;
TPlugInHosts::~TPlugInHosts() = default;

TPlugInResult TPlugInHosts::Invoke(const std::string& dir, const TPlugInInfo& plugIn, std::uintptr_t ownerWindow,
                                   std::string_view selectedText, const TPlugInWaiter& waiter) {
  const std::string path = dir + plugIn.FileName;
  const std::string selection(TrimSelection(selectedText));
  const std::string request = TFrameWriter(THostMessage::Call)
                                  .Number(ownerWindow)
                                  .Byte(selection.empty() ? 0 : 1)
                                  .Bytes(selection)
                                  .Finish();
  const auto start = TClock::now();
  TPlugInHostConnection* running = nullptr;
  const auto tick = [&] {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start);
    if (waiter(elapsed, running != nullptr ? running->ProcessNumber() : 0) == TWaitAnswer::Stop)
      throw THostStopped();
  };
  // Hosts that have ended since their last call are let go (and their processes reaped).
  for (auto host = FHosts.begin(); host != FHosts.end();)
    host = host->second->HasEnded() ? FHosts.erase(host) : std::next(host);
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
    return ParseCallReply(found->second->Exchange(request, THostMessage::CallReply, tick), plugIn.Name);
  } catch (const THostStopped&) {
    endHost();
    throw TPlugInStoppedError(plugIn.Name);
  } catch (const THostLost&) {
    endHost();
    throw TPlugInCrashError(plugIn.Name);
  } catch (const THostProtocolError&) {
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
