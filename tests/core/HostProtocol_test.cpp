// The host protocol's frames: what is written reads back, and a frame that lies about its
// fields is refused rather than read past its end.
#include "plugins/HostProtocol.h"

#include "plugins/HostClient.h"

#include <gtest/gtest.h>

namespace {

TEST(HostProtocol, FieldsReadBackAsWrittenAndTheHeaderGivesTypeAndSize) {
  const std::string nul("a\0b", 3);
  const std::string frame =
      TFrameWriter(THostMessage::CallReply).Byte(0xFE).Number(0x0102030405060708).Bytes(nul).Bytes("").Finish();
  const TFrameHeader header = ParseFrameHeader(frame.data());
  EXPECT_EQ(header.Type, THostMessage::CallReply);
  ASSERT_EQ(header.Size, frame.size() - FrameHeaderSize);
  EXPECT_EQ(frame.substr(1, 4), std::string("\x14\0\0\0", 4));  // 1 + 8 + 4 + 3 + 4 = 20 bytes, low byte first
  TFrameReader reader(std::string_view(frame).substr(FrameHeaderSize));
  EXPECT_EQ(reader.Byte(), 0xFE);
  EXPECT_EQ(reader.Number(), 0x0102030405060708u);
  EXPECT_EQ(reader.Bytes(3), nul);
  EXPECT_EQ(reader.Bytes(0), "");
  EXPECT_NO_THROW(reader.End());
}

TEST(HostProtocol, LyingFramesAreRefused) {
  const struct {
    const char* Name;
    std::string Payload;
    std::size_t Limit;
  } cases[] = {
      {"size past the end", std::string("\x05\0\0\0abc", 7), 100},
      {"size over the limit", std::string("\x05\0\0\0abcde", 9), 4},
      {"size field cut short", std::string("\x05\0", 2), 100},
      {"huge size", std::string("\xff\xff\xff\xff", 4), std::string::npos},
  };
  for (const auto& c : cases) {
    TFrameReader reader(c.Payload);
    EXPECT_THROW(reader.Bytes(c.Limit), THostProtocolError) << c.Name;
  }
  TFrameReader empty{std::string_view()};
  EXPECT_THROW(empty.Byte(), THostProtocolError);
  EXPECT_THROW(empty.Number(), THostProtocolError);
  TFrameReader leftOver(std::string_view("xy"));
  leftOver.Byte();
  EXPECT_THROW(leftOver.End(), THostProtocolError);
}

// A buffer as a host reports it: the bytes and the two flags must describe a buffer the plug-in
// could have left, or the reply is refused before the editor or the checker looks at it.
TEST(HostProtocol, BufferFieldsThatCannotDescribeABufferAreRefused) {
  const std::string full(8, 'x');
  const struct {
    const char* Name;
    std::uint8_t Flags;
    std::string Bytes;
    bool Accepted;
  } cases[] = {
      {"text with its NUL", BufferHasNul, "abc", true},
      {"empty text with its NUL", BufferHasNul, "", true},
      {"no NUL, the buffer full", 0, full, true},
      {"no NUL, written past the end", BufferGuardHit, full, true},
      {"NUL flag on a full buffer", BufferHasNul, full, false},
      {"no NUL flag on a short text", 0, "abc", false},
      {"a NUL among the bytes", BufferHasNul, std::string("a\0b", 3), false},
      {"more bytes than the buffer holds", 0, full + "x", false},
      {"an unknown flag", BufferHasNul | 4, "abc", false},
  };
  for (const auto& c : cases) {
    const std::string frame = TFrameWriter(THostMessage::CallReply).Byte(c.Flags).Bytes(c.Bytes).Finish();
    TFrameReader reader(std::string_view(frame).substr(FrameHeaderSize));
    if (!c.Accepted) {
      EXPECT_THROW(ReadHostBuffer(reader, full.size()), THostProtocolError) << c.Name;
      continue;
    }
    const THostBuffer buffer = ReadHostBuffer(reader, full.size());
    EXPECT_EQ(buffer.Text, c.Bytes) << c.Name;
    EXPECT_EQ(buffer.HasNul, (c.Flags & BufferHasNul) != 0) << c.Name;
    EXPECT_EQ(buffer.GuardHit, (c.Flags & BufferGuardHit) != 0) << c.Name;
  }
}

}  // namespace
