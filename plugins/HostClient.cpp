// One plug-in host process spoken to over the host protocol. Every byte from the host is
// checked against the protocol before it is used.
#include "plugins/HostClient.h"

#include <algorithm>
#include <limits>

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

namespace {

using TClock = std::chrono::steady_clock;

THostLibrary ReadLibrary(TFrameReader& reply) {
  THostLibrary library;
  library.Loaded = reply.Byte() != 0;
  library.LoadError = std::string(reply.Bytes(MaxLoaderMessageSize));
  const std::uint8_t exports = reply.Byte();
  if ((exports & ~(ExportsName | ExportsDescription | ExportsHtml)) != 0 || (!library.Loaded && exports != 0))
    throw THostProtocolError("unknown exports");
  library.HasName = (exports & ExportsName) != 0;
  library.HasDescription = (exports & ExportsDescription) != 0;
  library.HasHtml = (exports & ExportsHtml) != 0;
  return library;
}

// Reads a reply's payload with read; a reply that breaks the protocol loses the host.
template <class TRead>
auto Parse(const std::string& payload, TRead read) {
  try {
    TFrameReader reply(payload);
    auto answer = read(reply);
    reply.End();
    return answer;
  } catch (const THostProtocolError&) {
    throw THostLost();
  }
}

}  // namespace

THostBuffer ReadHostBuffer(TFrameReader& reply, std::size_t capacity) {
  const std::uint8_t flags = reply.Byte();
  if ((flags & ~(BufferHasNul | BufferGuardHit)) != 0) throw THostProtocolError("unknown buffer flags");
  THostBuffer buffer{std::string(reply.Bytes(capacity)), (flags & BufferHasNul) != 0, (flags & BufferGuardHit) != 0};
  // The bytes before the first NUL hold none, and fill the buffer exactly when it has no NUL.
  if (buffer.Text.find('\0') != std::string::npos) throw THostProtocolError("a NUL inside a buffer's text");
  if (buffer.HasNul == (buffer.Text.size() == capacity)) throw THostProtocolError("a buffer's size and its NUL disagree");
  return buffer;
}

THostClient::THostClient(const std::filesystem::path& program) : FProcess(THostProcess::Start(program)) {}

void THostClient::Greet(const TTick& tick) {
  const std::uint64_t version = Parse(Exchange({}, THostMessage::Hello, tick), [](TFrameReader& hello) { return hello.Number(); });
  if (version != HostProtocolVersion) throw THostLost();
}

THostQueryReply THostClient::Query(const std::string& path, std::uint8_t parts, const TTick& tick) {
  const std::string payload = Exchange(TFrameWriter(THostMessage::Query).Bytes(path).Byte(parts).Finish(),
                                      THostMessage::QueryReply, tick, true);
  THostQueryReply answer = Parse(payload, [parts](TFrameReader& reply) {
    THostQueryReply answer;
    answer.Library = ReadLibrary(reply);
    if ((parts & QueryName) && answer.Library.HasName) answer.Name = ReadHostBuffer(reply, QUORVEL_NAME_SIZE);
    if ((parts & QueryDescription) && answer.Library.HasDescription)
      answer.Description = ReadHostBuffer(reply, QUORVEL_NAME_SIZE);
    return answer;
  });
  answer.Released = AwaitReleased(tick);
  return answer;
}

// Waits for the host's word that it has released the library the query loaded. False when the
// host ended first: the release ended it, after a whole answer. Anything else it says before the
// word puts it out of step.
bool THostClient::AwaitReleased(const TTick& tick) {
  auto nextTick = TClock::now() + TickInterval;
  for (;;) {
    if (TakeFrame(THostMessage::Released)) {
      if (!FIn.empty()) throw THostLost();
      return true;
    }
    WaitForTheHost(false, nextTick, tick);
    // As in Exchange: the last bytes of a host that has ended are read once more.
    const bool ended = FProcess->HasEnded();
    if (!Receive() || ended) {
      if (!TakeFrame(THostMessage::Released)) return false;
      if (!FIn.empty()) throw THostLost();
      return true;
    }
  }
}

THostLibrary THostClient::Load(const std::string& path, const TTick& tick) {
  const std::string payload = Exchange(TFrameWriter(THostMessage::Load).Bytes(path).Finish(), THostMessage::LoadReply, tick);
  return Parse(payload, [](TFrameReader& reply) { return ReadLibrary(reply); });
}

THostCallReply THostClient::Call(std::uintptr_t ownerWindow, const std::optional<std::string>& selection,
                                 const TTick& tick) {
  const std::string request = TFrameWriter(THostMessage::Call)
                                  .Number(ownerWindow)
                                  .Byte(selection ? 1 : 0)
                                  .Bytes(selection ? std::string_view(*selection) : std::string_view())
                                  .Finish();
  const std::string payload = Exchange(request, THostMessage::CallReply, tick);
  return Parse(payload, [](TFrameReader& reply) {
    THostCallReply answer;
    const std::uint64_t result = reply.Number();
    if (result > std::numeric_limits<std::uint32_t>::max()) throw THostProtocolError("result wider than its register");
    answer.Result = static_cast<std::uint32_t>(result);
    const std::uint64_t elapsed = std::min<std::uint64_t>(reply.Number(), std::numeric_limits<std::int64_t>::max());
    answer.Elapsed = std::chrono::nanoseconds(static_cast<std::int64_t>(elapsed));
    const std::uint8_t flags = reply.Byte();
    if ((flags & ~(CallSelectionWritten | CallSelectionOverrun)) != 0) throw THostProtocolError("unknown call flags");
    answer.SelectionWritten = (flags & CallSelectionWritten) != 0;
    answer.SelectionOverrun = (flags & CallSelectionOverrun) != 0;
    for (THostBuffer& piece : answer.Pieces) piece = ReadHostBuffer(reply, QUORVEL_HTML_SIZE);
    return answer;
  });
}

std::string THostClient::Exchange(const std::string& request, THostMessage replyType, const TTick& tick,
                                  bool followed) {
  // Bytes already waiting before a request was sent were never asked for: the host is out of
  // step with its caller.
  if (!request.empty()) {
    if (!Receive() || !FIn.empty()) throw THostLost();
    ++FRequests;
  }
  std::size_t sent = 0;
  auto nextTick = TClock::now() + TickInterval;
  bool ended = false;
  for (;;) {
    if (std::optional<std::string> reply = TakeFrame(replyType)) {
      if (sent < request.size()) throw THostLost();  // answered what it has not read
      if (!followed && !FIn.empty()) throw THostLost();  // and said more than the answer
      return std::move(*reply);
    }
    if (ended) throw THostLost();
    const bool writing = sent < request.size();
    WaitForTheHost(writing, nextTick, tick);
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

// Ticks when nextTick has come, then waits until the host can be written to (when writing) or
// has written, or the next tick is due.
void THostClient::WaitForTheHost(bool writing, TClock::time_point& nextTick, const TTick& tick) {
  const auto now = TClock::now();
  if (now >= nextTick) {
    tick();
    nextTick = now + TickInterval;
  }
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - TClock::now());
  FProcess->Wait(writing, static_cast<int>(std::max<std::int64_t>(0, wait.count()) + 1));
}

// Reads what has arrived; false once the channel is closed and drained.
bool THostClient::Receive() {
  std::array<char, 65536> buffer;
  for (;;) {
    const std::ptrdiff_t n = FProcess->Read(buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) return true;
    FIn.append(buffer.data(), static_cast<std::size_t>(n));
    if (FIn.size() > FrameHeaderSize + MaxHostPayloadSize) throw THostLost();
  }
}

std::optional<std::string> THostClient::TakeFrame(THostMessage type) {
  if (FIn.size() < FrameHeaderSize) return std::nullopt;
  const TFrameHeader header = ParseFrameHeader(FIn.data());
  if (header.Type != type || header.Size > MaxHostPayloadSize || header.Sequence != FRequests) throw THostLost();
  if (FIn.size() < FrameHeaderSize + header.Size) return std::nullopt;
  std::string payload = FIn.substr(FrameHeaderSize, header.Size);
  FIn.erase(0, FrameHeaderSize + header.Size);
  return payload;
}
