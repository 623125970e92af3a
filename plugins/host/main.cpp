// The plug-in host program: loads plug-in libraries in a process of its own and answers the
// editor's requests over the channel named on its command line, one at a time, on this thread.
#include <array>
#include <optional>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/HostProcess.h"
#include "platform/SystemPaths.h"
#include "plugins/GuardedBuffer.h"
#include "plugins/HostProtocol.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

namespace {

// The editor trusts itself: its requests may be as large as a selection gets.
bool ReadRequest(THostChannel& channel, THostMessage& type, std::string& payload) {
  char header[FrameHeaderSize];
  if (!channel.ReadAll(header, sizeof header)) return false;
  const TFrameHeader parsed = ParseFrameHeader(header);
  type = parsed.Type;
  payload.resize(parsed.Size);
  return channel.ReadAll(payload.data(), payload.size());
}

bool Send(THostChannel& channel, TFrameWriter& frame, std::uint64_t sequence) {
  const std::string bytes = frame.Finish(sequence);
  return channel.WriteAll(bytes.data(), bytes.size());
}

// A buffer's bytes up to and including its first NUL, or all of them when there is none; the
// editor checks the NUL itself.
std::string_view Written(const TGuardedBuffer& buffer) {
  const std::optional<std::string> text = buffer.Text();
  const std::size_t size = text ? text->size() + 1 : buffer.Capacity();
  return std::string_view(buffer.Data(), size);
}

TFrameWriter Query(const std::string& path) {
  TFrameWriter reply(THostMessage::QueryReply);
  const TDynamicLibrary library = TDynamicLibrary::Load(PathFromUtf8(path));
  const auto getName = library.Lookup<TGetPlugInName>(QUORVEL_GET_PLUGIN_NAME);
  const auto getDescription = library.Lookup<TGetPlugInDescription>(QUORVEL_GET_PLUGIN_DESCRIPTION);
  if (getName == nullptr) return std::move(reply.Byte(static_cast<std::uint8_t>(TQueryStatus::LeftOut)));
  TGuardedBuffer name(QUORVEL_NAME_SIZE);
  getName(name.Data());
  if (getDescription == nullptr || !name.GuardIntact())
    return std::move(reply.Byte(static_cast<std::uint8_t>(TQueryStatus::LeftOut)));
  TGuardedBuffer description(QUORVEL_NAME_SIZE);
  getDescription(description.Data());
  if (!description.GuardIntact()) return std::move(reply.Byte(static_cast<std::uint8_t>(TQueryStatus::LeftOut)));
  reply.Byte(static_cast<std::uint8_t>(TQueryStatus::Answered)).Bytes(Written(name)).Bytes(Written(description));
  return reply;
}

TFrameWriter Call(TGetPlugInHTML getHtml, TFrameReader request) {
  const auto window = static_cast<QUORVEL_WINDOW>(request.Number());
  const bool hasSelection = request.Byte() != 0;
  const std::string selection(request.Bytes(std::string::npos));
  std::array<TGuardedBuffer, 4> pieces{TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE),
                                       TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE)};
  const QUORVEL_BOOL result = getHtml(window, hasSelection ? selection.c_str() : nullptr, pieces[0].Data(),
                                      pieces[1].Data(), pieces[2].Data(), pieces[3].Data());
  TFrameWriter reply(THostMessage::CallReply);
  // An overrun counts even with a false result: the plug-in wrote where it had no right to.
  for (const TGuardedBuffer& piece : pieces)
    if (!piece.GuardIntact()) return std::move(reply.Byte(static_cast<std::uint8_t>(TCallStatus::Overrun)));
  if (result == QUORVEL_FALSE) return std::move(reply.Byte(static_cast<std::uint8_t>(TCallStatus::NotApplied)));
  reply.Byte(static_cast<std::uint8_t>(TCallStatus::Applied));
  for (const TGuardedBuffer& piece : pieces) reply.Bytes(Written(piece));
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<THostChannel> channel = THostChannel::Open(argc, argv);
  if (!channel) return 2;
  TFrameWriter hello(THostMessage::Hello);
  hello.Number(HostProtocolVersion);
  if (!Send(*channel, hello, 0)) channel->EndWithChildren();

  // The library loaded for calls stays loaded until the process ends, so its globals keep their
  // values from one call to the next.
  TDynamicLibrary library;
  TGetPlugInHTML getHtml = nullptr;
  THostMessage type{};
  std::string payload;
  std::uint64_t served = 0;
  while (ReadRequest(*channel, type, payload)) {
    ++served;
    TFrameReader request(payload);
    TFrameWriter reply(THostMessage::Hello);
    if (type == THostMessage::Query) {
      reply = Query(std::string(request.Bytes(std::string::npos)));
    } else if (type == THostMessage::Load && !library) {
      library = TDynamicLibrary::Load(PathFromUtf8(request.Bytes(std::string::npos)));
      library.KeepLoaded();
      getHtml = library.Lookup<TGetPlugInHTML>(QUORVEL_GET_PLUGIN_HTML);
      reply = TFrameWriter(THostMessage::LoadReply);
      reply.Byte(static_cast<std::uint8_t>(getHtml != nullptr ? TLoadStatus::Loaded : TLoadStatus::Failed));
    } else if (type == THostMessage::Call && getHtml != nullptr) {
      reply = Call(getHtml, request);
    } else {
      break;  // a request out of order: the editor and this host disagree
    }
    if (!Send(*channel, reply, served)) break;
  }
  // The editor closed the channel or has gone (or the channel broke): nothing the plug-in
  // started may outlive the host.
  channel->EndWithChildren();
}
