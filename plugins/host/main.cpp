// The plug-in host program: loads plug-in libraries in a process of its own and answers the
// editor's requests over the channel named on its command line, one at a time, on this thread.
#include <algorithm>
#include <array>
#include <chrono>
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

// A buffer as the plug-in left it: its flags, then its bytes before the first NUL (all of them
// when there is none).
void PutBuffer(TFrameWriter& reply, const TGuardedBuffer& buffer) {
  const std::optional<std::string> text = buffer.Text();
  std::uint8_t flags = 0;
  if (text) flags |= BufferHasNul;
  if (!buffer.GuardIntact()) flags |= BufferGuardHit;
  reply.Byte(flags).Bytes(text ? std::string_view(*text) : std::string_view(buffer.Data(), buffer.Capacity()));
}

// What loading found: whether it loaded, the loader's message, the exports.
void PutLibrary(TFrameWriter& reply, const TDynamicLibrary& library, const std::string& loadError) {
  std::uint8_t exports = 0;
  if (library.Lookup(QUORVEL_GET_PLUGIN_NAME) != nullptr) exports |= ExportsName;
  if (library.Lookup(QUORVEL_GET_PLUGIN_DESCRIPTION) != nullptr) exports |= ExportsDescription;
  if (library.Lookup(QUORVEL_GET_PLUGIN_HTML) != nullptr) exports |= ExportsHtml;
  reply.Byte(library ? 1 : 0).Bytes(std::string_view(loadError).substr(0, MaxLoaderMessageSize)).Byte(exports);
}

TDynamicLibrary LoadLibraryAt(std::string_view path, std::string& loadError) {
  TDynamicLibrary library = TDynamicLibrary::Load(PathFromUtf8(path));
  if (!library) loadError = LastLoadError();
  return library;
}

// Asks a name-sized buffer of the export, when the library has it.
void Ask(TFrameWriter& reply, const TDynamicLibrary& library, const char* name) {
  const auto get = library.Lookup<TGetPlugInName>(name);
  if (get == nullptr) return;
  TGuardedBuffer buffer(QUORVEL_NAME_SIZE);
  get(buffer.Data());
  PutBuffer(reply, buffer);
}

// The library is loaded into the caller's library, which releases it once the reply is sent, and
// then says so: a release that ends the host does so after the answer, never in place of it, and
// what the release writes comes before that word, where the editor sees it.
TFrameWriter Query(TFrameReader request, TDynamicLibrary& library) {
  const std::string_view path = request.Bytes(std::string::npos);
  const std::uint8_t parts = request.Byte();
  std::string loadError;
  library = LoadLibraryAt(path, loadError);
  TFrameWriter reply(THostMessage::QueryReply);
  PutLibrary(reply, library, loadError);
  if (parts & QueryName) Ask(reply, library, QUORVEL_GET_PLUGIN_NAME);
  if (parts & QueryDescription) Ask(reply, library, QUORVEL_GET_PLUGIN_DESCRIPTION);
  return reply;
}

// GetPlugInHTML read as returning the whole 32-bit result register: the contract's result is its
// lowest byte, and the rest shows a plug-in that returns a wider integer.
using TWideGetPlugInHTML = std::uint32_t(QUORVEL_CALL*)(QUORVEL_WINDOW, const char*, char*, char*, char*, char*);

TFrameWriter Call(TWideGetPlugInHTML getHtml, TFrameReader request) {
  const auto window = static_cast<QUORVEL_WINDOW>(request.Number());
  const bool hasSelection = request.Byte() != 0;
  const std::string_view selection = request.Bytes(std::string::npos);
  // The plug-in gets a copy behind a guard, so a write into the read-only selection, or past its
  // end, is seen and reported.
  TGuardedBuffer lent(selection.size() + 1);
  std::copy(selection.begin(), selection.end(), lent.Data());
  lent.Data()[selection.size()] = '\0';
  std::array<TGuardedBuffer, 4> pieces{TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE),
                                       TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE)};
  const auto start = std::chrono::steady_clock::now();
  const std::uint32_t result = getHtml(window, hasSelection ? lent.Data() : nullptr, pieces[0].Data(),
                                       pieces[1].Data(), pieces[2].Data(), pieces[3].Data());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  std::uint8_t flags = 0;
  if (hasSelection && std::string_view(lent.Data(), selection.size()) != selection) flags |= CallSelectionWritten;
  if (hasSelection && (!lent.GuardIntact() || lent.Data()[selection.size()] != '\0')) flags |= CallSelectionOverrun;
  TFrameWriter reply(THostMessage::CallReply);
  reply.Number(result).Number(static_cast<std::uint64_t>(std::chrono::nanoseconds(elapsed).count()));
  reply.Byte(flags);
  for (const TGuardedBuffer& piece : pieces) PutBuffer(reply, piece);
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
  TWideGetPlugInHTML getHtml = nullptr;
  THostMessage type{};
  std::string payload;
  std::uint64_t served = 0;
  while (ReadRequest(*channel, type, payload)) {
    ++served;
    TFrameReader request(payload);
    TFrameWriter reply(THostMessage::Hello);
    TDynamicLibrary queried;  // the library a query loaded, released after the reply
    if (type == THostMessage::Query) {
      reply = Query(request, queried);
    } else if (type == THostMessage::Load && !library) {
      std::string loadError;
      library = LoadLibraryAt(request.Bytes(std::string::npos), loadError);
      library.KeepLoaded();
      getHtml = library.Lookup<TWideGetPlugInHTML>(QUORVEL_GET_PLUGIN_HTML);
      reply = TFrameWriter(THostMessage::LoadReply);
      PutLibrary(reply, library, loadError);
    } else if (type == THostMessage::Call && getHtml != nullptr) {
      reply = Call(getHtml, request);
    } else {
      break;  // a request out of order: the editor and this host disagree
    }
    if (!Send(*channel, reply, served)) break;
    if (type == THostMessage::Query) {
      queried = TDynamicLibrary();
      TFrameWriter released(THostMessage::Released);
      if (!Send(*channel, released, served)) break;
    }
  }
  // The editor closed the channel or has gone (or the channel broke): nothing the plug-in
  // started may outlive the host.
  channel->EndWithChildren();
}
