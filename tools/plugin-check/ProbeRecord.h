// The record a probe process sends to the checker: tagged fields with a 4-byte size, written as
// each step finishes so that what ran before a crash is still known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/plugin-check/PlugInProbe.h"

// Field tags.
inline constexpr char ProbeLoadFailed = 'L';   // the loader's message
inline constexpr char ProbeExports = 'X';      // three bytes: name, description, HTML found
inline constexpr char ProbeName = 'N';         // a buffer
inline constexpr char ProbeDescription = 'D';  // a buffer
inline constexpr char ProbeResult = 'R';       // 4 bytes of result, 8 bytes of nanoseconds
inline constexpr char ProbePiece = 'P';        // a buffer, four in a row
inline constexpr char ProbeDone = 'E';         // the probe finished by itself

class TProbeRecordWriter {
 public:
  void Field(char tag, std::string_view payload);
  void Buffer(char tag, const TProbeBuffer& buffer);
  const std::string& Bytes() const { return FBytes; }
  void Clear() { FBytes.clear(); }

 private:
  std::string FBytes;
};

struct TProbeField {
  char Tag;
  std::string Payload;
};

// The whole fields in bytes; a field cut short at the end is dropped.
std::vector<TProbeField> ParseProbeRecord(std::string_view bytes);
TProbeBuffer ProbeBufferOf(const std::string& payload);

// Writes the record so far to the checker; called after every step.
using TProbeSink = void (*)(TProbeRecordWriter& record);

// The steps a probe process runs (in the process that will end with them).
void ProbeQuery(const std::string& library, TProbeSink sink);
void ProbeCall(const std::string& library, const std::optional<std::string>& selection, TProbeSink sink);

// The records read back into what the rules look at. end is how the process ended, as the
// parent saw it; it stays as given only when the probe did not finish by itself.
TQueryProbe QueryProbeOf(const std::vector<TProbeField>& fields, TProbeEnd end);
TCallProbe CallProbeOf(const std::vector<TProbeField>& fields, TProbeEnd end);

// The loader's message for the last failed load (OS-specific).
std::string LastLoaderError();
