// The plug-in host program: loads plug-in libraries in a process of its own and answers the
// editor's requests over the channel named on its command line, one at a time. Where it can (see
// THostWorker), the host itself runs no plug-in code: each library asked at the scan is loaded in
// a worker process of its own, and the library for calls in one worker kept for them; the host
// relays their replies, and ends all each worker leaves behind.
#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/DynamicLibrary.h"
#include "platform/HostProcess.h"
#include "platform/SystemPaths.h"
#include "plugins/GuardedBuffer.h"
#include "plugins/HostProtocol.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

namespace {

// The editor trusts itself: its requests may be as large as a selection gets. frame gets the
// whole frame, header and payload, as read.
bool ReadRequest(THostChannel& channel, THostMessage& type, std::string& frame) {
  frame.resize(FrameHeaderSize);
  if (!channel.ReadAll(frame.data(), FrameHeaderSize)) return false;
  const TFrameHeader parsed = ParseFrameHeader(frame.data());
  type = parsed.Type;
  frame.resize(FrameHeaderSize + parsed.Size);
  return channel.ReadAll(frame.data() + FrameHeaderSize, parsed.Size);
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
TFrameWriter Query(TFrameReader request, TDynamicLibrary& library, bool& watchRelease) {
  const std::string_view path = request.Bytes(std::string::npos);
  const std::uint8_t parts = request.Byte();
  watchRelease = (parts & QueryWatchRelease) != 0;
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

// Answers the editor's requests read from channel, counting them on from served, until the
// channel closes or a request comes out of order; with oneQuery, only up to the first query's
// release.
void Serve(THostChannel& channel, std::uint64_t served, bool oneQuery) {
  // The library loaded for calls stays loaded until the process ends, so its globals keep their
  // values from one call to the next.
  TDynamicLibrary library;
  TWideGetPlugInHTML getHtml = nullptr;
  THostMessage type{};
  std::string frame;
  while (ReadRequest(channel, type, frame)) {
    ++served;
    TFrameReader request(std::string_view(frame).substr(FrameHeaderSize));
    TFrameWriter reply(THostMessage::Hello);
    TDynamicLibrary queried;  // the library a query loaded, released after the reply
    bool watchRelease = false;
    if (type == THostMessage::Query) {
      reply = Query(request, queried, watchRelease);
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
      return;  // a request out of order: the editor and this host disagree
    }
    if (!Send(channel, reply, served)) return;
    if (type == THostMessage::Query) {
      queried = TDynamicLibrary();
      if (watchRelease) std::this_thread::sleep_for(ReleaseWatchTime);
      TFrameWriter released(THostMessage::Released);
      if (!Send(channel, released, served) || oneQuery) return;
    }
  }
}

// Passes on the worker's answer to request number served: frames of the types in answer, in
// that order, each with that number. Anything else the worker says (another type or number, a
// frame over the editor's limit), or its end before the answer is whole, is never passed on and
// ends the relay: false.
bool Relay(THostWorker& worker, THostChannel& editor, std::uint64_t served, std::initializer_list<THostMessage> answer) {
  std::string frame;
  for (const THostMessage expected : answer) {
    frame.resize(FrameHeaderSize);
    if (!worker.ReadAll(frame.data(), FrameHeaderSize)) return false;
    const TFrameHeader header = ParseFrameHeader(frame.data());
    if (header.Type != expected || header.Sequence != served || header.Size > MaxHostPayloadSize) return false;
    frame.resize(FrameHeaderSize + header.Size);
    if (!worker.ReadAll(frame.data() + FrameHeaderSize, header.Size)) return false;
    if (!editor.WriteAll(frame.data(), frame.size())) return false;
  }
  return true;
}

// Hands the request in frame, number served, to the worker, starting one that answers requests
// from that number on when none runs, and relays its answer. False, with the worker's end in
// lost, when the answer fails.
bool Delegate(std::unique_ptr<THostWorker>& worker, std::uint64_t served, bool oneQuery, THostChannel& editor,
              const std::string& frame, std::initializer_list<THostMessage> answer, THostProcessEnd& lost) {
  if (!worker)
    worker = THostWorker::Start([served, oneQuery](THostChannel& own) { Serve(own, served - 1, oneQuery); });
  // Bytes the worker wrote before it was asked answer nothing (a thread of its plug-in wrote
  // them, say): it is out of step and is given up, as the editor gives up such a host.
  if (!worker->HasSpoken() && worker->WriteAll(frame.data(), frame.size()) && Relay(*worker, editor, served, answer))
    return true;
  lost = worker->End();
  return false;
}

// The host's own loop where workers run plug-in code: each query in a fresh worker, which is
// ended with everything it left before the next request is read (so nothing of one library can
// answer in another's name); the library for calls in one worker kept until the host ends.
THostProcessEnd Keep(THostChannel& editor) {
  std::unique_ptr<THostWorker> calls;
  THostMessage type{};
  std::string frame;
  std::uint64_t served = 0;
  THostProcessEnd lost;
  while (ReadRequest(editor, type, frame)) {
    ++served;
    if (type == THostMessage::Query && !calls) {
      std::unique_ptr<THostWorker> query;
      if (!Delegate(query, served, true, editor, frame, {THostMessage::QueryReply, THostMessage::Released}, lost))
        return lost;
    } else if (type == THostMessage::Load && !calls) {
      if (!Delegate(calls, served, false, editor, frame, {THostMessage::LoadReply}, lost)) return lost;
    } else if (type == THostMessage::Call && calls) {
      if (!Delegate(calls, served, false, editor, frame, {THostMessage::CallReply}, lost)) return lost;
    } else {
      break;  // a request out of order: the editor and this host disagree
    }
  }
  // The editor closed the channel, or the worker for calls ended between them.
  return calls ? calls->End() : THostProcessEnd{};
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<THostChannel> channel = THostChannel::Open(argc, argv);
  if (!channel) return 2;
  TFrameWriter hello(THostMessage::Hello);
  hello.Number(HostProtocolVersion);
  if (!Send(*channel, hello, 0)) channel->EndWithChildren();
  if (THostWorker::Supported()) {
    // Whatever ended the loop, nothing the plug-in started may outlive the host, which ends as
    // its worker did (with a plug-in's fault signal, say) so the editor reads how the call went.
    channel->EndWithChildren(Keep(*channel));
  }
  Serve(*channel, 0, false);
  // The editor closed the channel or has gone (or the channel broke): nothing the plug-in
  // started may outlive the host.
  channel->EndWithChildren();
}
