// The messages between the editor and a plug-in host program: framing, encoding and the limits
// the editor holds the host to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/QuorvelError.h"

// Raised when a frame breaks the protocol: a wrong type, a field past the frame's end, a size
// over its limit. The editor treats the host that sent it as lost.
class THostProtocolError : public TQuorvelError {
 public:
  explicit THostProtocolError(const std::string& what) : TQuorvelError(what) {}
};

// Changes whenever a message changes; the host announces it first and the editor refuses any
// other.
inline constexpr std::uint32_t HostProtocolVersion = 5;

// The host reports what it saw and leaves every judgement to its caller: the editor applies the
// contract's checks to the reply, the plug-in checker reports on it.
enum class THostMessage : std::uint8_t {
  Hello = 1,       // host: version
  Query = 2,       // editor: library path (UTF-8), parts to ask (TQueryParts); the host loads,
                   // asks, answers, releases, then says Released
  QueryReply = 3,  // host: library report, then the name buffer and the description buffer
                   // when asked for and exported
  Load = 4,        // editor: library path (UTF-8); the host loads it for good
  LoadReply = 5,   // host: library report
  Call = 6,        // editor: window, has selection, selection bytes
  CallReply = 7,   // host: result register, nanoseconds the call took, TCallFlags, the four buffers
  Released = 8,    // host: the library of the query answered has been released (no payload); the
                   // editor asks nothing more before it, so nothing the release writes can pass
                   // for the answer to the next query
};

// The library report: a byte 1 when the library loaded (else 0), the loader's message (bytes, at
// most MaxLoaderMessageSize, empty after a load), a byte of TExport bits.
enum TExport : std::uint8_t { ExportsName = 1, ExportsDescription = 2, ExportsHtml = 4 };
// Which of GetPlugInName and GetPlugInDescription a query calls.
enum TQueryParts : std::uint8_t { QueryName = 1, QueryDescription = 2, QueryBoth = 3 };
// A buffer the plug-in wrote: a byte of TBufferFlags, then its bytes before the first NUL (all of
// them when it holds none).
enum TBufferFlags : std::uint8_t { BufferHasNul = 1, BufferGuardHit = 2 };
// What the plug-in did to the selection it is handed, which the contract makes read-only: wrote
// into its bytes, or past its end (its NUL or the guard behind it).
enum TCallFlags : std::uint8_t { CallSelectionWritten = 1, CallSelectionOverrun = 2 };

inline constexpr std::size_t MaxLoaderMessageSize = 2048;

// Every frame: one byte of message type, the payload's size as 4 bytes (least significant
// first), the sequence number as 8 bytes, then the payload. A reply carries the number of the
// request it answers (the host counts the requests it has read; its greeting is 0), so bytes
// the host sends unasked never pass for the answer to a later request.
inline constexpr std::size_t FrameHeaderSize = 13;

// The largest payload the editor accepts from a host: the call reply (two numbers and four
// 10000-byte buffers with their flags and sizes, a byte of call flags), with room to spare. Anything bigger is a
// broken or hostile host.
inline constexpr std::uint32_t MaxHostPayloadSize = 2 * 8 + 1 + 4 * (1 + 4 + 10000) + 64;

struct TFrameHeader {
  THostMessage Type;
  std::uint32_t Size;
  std::uint64_t Sequence;
};

// Reads a header from FrameHeaderSize bytes.
TFrameHeader ParseFrameHeader(const char* bytes);

// Builds one frame. Byte strings carry a 4-byte size in front of them.
class TFrameWriter {
 public:
  explicit TFrameWriter(THostMessage type);
  TFrameWriter& Byte(std::uint8_t value);
  TFrameWriter& Number(std::uint64_t value);
  // Throws THostProtocolError when bytes do not fit a 4-byte size.
  TFrameWriter& Bytes(std::string_view bytes);
  // The frame with its header filled in; throws THostProtocolError when the payload is over 4 GiB.
  std::string Finish(std::uint64_t sequence = 0);

 private:
  std::string FFrame;
};

// Reads the payload of one frame field by field; every read checks the bounds and throws
// THostProtocolError past them.
class TFrameReader {
 public:
  explicit TFrameReader(std::string_view payload) : FRest(payload) {}
  std::uint8_t Byte();
  std::uint64_t Number();
  // A byte string of at most maxSize bytes.
  std::string_view Bytes(std::size_t maxSize);
  // Throws when bytes are left over.
  void End() const;

 private:
  std::string_view Take(std::size_t size);
  std::string_view FRest;
};
