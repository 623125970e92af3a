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
inline constexpr std::uint32_t HostProtocolVersion = 2;

enum class THostMessage : std::uint8_t {
  Hello = 1,       // host: version
  Query = 2,       // editor: library path (UTF-8); the host loads, asks name and description, releases
  QueryReply = 3,  // host: status, name bytes, description bytes
  Load = 4,        // editor: library path (UTF-8); the host loads it for good
  LoadReply = 5,   // host: status
  Call = 6,        // editor: window, has selection, selection bytes
  CallReply = 7,   // host: status, then the four pieces when the status is TCallStatus::Applied
};

enum class TQueryStatus : std::uint8_t { Answered = 0, LeftOut = 1 };
enum class TLoadStatus : std::uint8_t { Loaded = 0, Failed = 1 };
enum class TCallStatus : std::uint8_t { NotApplied = 0, Applied = 1, Overrun = 2 };

// Every frame: one byte of message type, the payload's size as 4 bytes (least significant
// first), the sequence number as 8 bytes, then the payload. A reply carries the number of the
// request it answers (the host counts the requests it has read; its greeting is 0), so bytes
// the host sends unasked never pass for the answer to a later request.
inline constexpr std::size_t FrameHeaderSize = 13;

// The largest payload the editor accepts from a host: four HTML pieces with their size fields
// and a status byte, with room to spare. Anything bigger is a broken or hostile host.
inline constexpr std::uint32_t MaxHostPayloadSize = 4 * (10000 + 4) + 64;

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
