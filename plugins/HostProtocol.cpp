// Framing and field encoding of the plug-in host protocol.
#include "plugins/HostProtocol.h"

#include <limits>

namespace {

// Writes the lowest byte first on any machine: 300 in 4 bytes becomes 2C 01 00 00. Higher bytes
// that do not fit are dropped silently, so callers check the range first.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLittleEndian(std::string_view in) {
  std::uint64_t value = 0;
  // Goes from the last byte to the first; the unsigned cast keeps bytes from 0x80 up from
  // sign-extending over the rest.
  for (std::size_t i = in.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

constexpr std::uint64_t MaxFieldSize = std::numeric_limits<std::uint32_t>::max();

}  // namespace

TFrameHeader ParseFrameHeader(const char* bytes) {
  // The type byte is cast unchecked and may match no THostMessage, so the caller has to compare
  // it.
  return {static_cast<THostMessage>(static_cast<unsigned char>(bytes[0])),
          static_cast<std::uint32_t>(GetLittleEndian(std::string_view(bytes + 1, 4))),
          GetLittleEndian(std::string_view(bytes + 5, 8))};
}

// The header's place is held with zeros, as the payload's size is known only in Finish.
TFrameWriter::TFrameWriter(THostMessage type) : FFrame(FrameHeaderSize, '\0') {
  FFrame[0] = static_cast<char>(type);
}

TFrameWriter& TFrameWriter::Byte(std::uint8_t value) {
  FFrame += static_cast<char>(value);
  return *this;
}

TFrameWriter& TFrameWriter::Number(std::uint64_t value) {
  PutLittleEndian(FFrame, value, 8);
  return *this;
}

TFrameWriter& TFrameWriter::Bytes(std::string_view bytes) {
  if (bytes.size() > MaxFieldSize) throw THostProtocolError("field too large for a frame");
  PutLittleEndian(FFrame, bytes.size(), 4);
  FFrame.append(bytes);
  return *this;
}

std::string TFrameWriter::Finish(std::uint64_t sequence) {
  const std::size_t payload = FFrame.size() - FrameHeaderSize;
  if (payload > MaxFieldSize) throw THostProtocolError("frame too large");
  std::string header;
  PutLittleEndian(header, payload, 4);
  PutLittleEndian(header, sequence, 8);
  // Size and sequence, 4 + 8 bytes, overwrite the zeros behind the type byte, so the payload stays
  // put.
  FFrame.replace(1, 12, header);
  // Moves the frame out, so a writer builds only one.
  return std::move(FFrame);
}

std::string_view TFrameReader::Take(std::size_t size) {
  if (size > FRest.size()) throw THostProtocolError("field past the end of the frame");
  const std::string_view field = FRest.substr(0, size);
  FRest.remove_prefix(size);
  return field;
}

std::uint8_t TFrameReader::Byte() { return static_cast<std::uint8_t>(Take(1)[0]); }

std::uint64_t TFrameReader::Number() { return GetLittleEndian(Take(8)); }

// The view points into the payload given to the reader and must not outlive it.
std::string_view TFrameReader::Bytes(std::size_t maxSize) {
  const std::uint64_t size = GetLittleEndian(Take(4));
  if (size > maxSize) throw THostProtocolError("field over its limit");
  return Take(static_cast<std::size_t>(size));
}

void TFrameReader::End() const {
  if (!FRest.empty()) throw THostProtocolError("bytes left over in the frame");
}
