// The selections the checker calls every plug-in with, and the record format its probe process
// sends back.
#include "tools/plugin-check/PlugInProbe.h"

#define QUORVEL_NO_PROTOTYPES

#include "platform/DynamicLibrary.h"
#include "plugins/GuardedBuffer.h"
#include "plugins/PlugInHost.h"
#include "plugins/QuorvelPlugIn.h"
#include "tools/plugin-check/ProbeRecord.h"

TProbeSelection MakeSelection(std::string label, std::string bytes) {
  // The editor hands over the selection without the blanks at its ends, and NULL when nothing is left.
  const std::string_view trimmed = TrimSelection(bytes);
  std::optional<std::string> passed;
  if (!trimmed.empty()) passed = std::string(trimmed);
  return {std::move(label), std::move(bytes), std::move(passed)};
}

std::vector<TProbeSelection> StandardSelections() {
  std::string long9999;
  while (long9999.size() < 9999) long9999 += "0123456789abcdef";
  long9999.resize(9999);
  return {
      MakeSelection("none", ""),
      MakeSelection("blanks only", " \t\r\n "),
      MakeSelection("ASCII", "Hello, world"),
      // "你好，世界" in GB18030, the document code page of these builds.
      MakeSelection("Chinese", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7"),
      MakeSelection("9999 bytes", long9999),
      MakeSelection("blanks at the ends", "\r\n  Hello  \t"),
  };
}

void TProbeRecordWriter::Buffer(char tag, const TProbeBuffer& buffer) {
  std::string payload;
  payload += static_cast<char>(buffer.HasNul);
  payload += static_cast<char>(buffer.GuardIntact);
  payload += buffer.Text;
  Field(tag, payload);
}

void TProbeRecordWriter::Field(char tag, std::string_view payload) {
  const auto size = static_cast<std::uint32_t>(payload.size());
  FBytes += tag;
  for (int i = 0; i < 4; ++i) FBytes += static_cast<char>((size >> (8 * i)) & 0xFF);
  FBytes += payload;
}

std::vector<TProbeField> ParseProbeRecord(std::string_view bytes) {
  std::vector<TProbeField> fields;
  while (bytes.size() >= 5) {
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1 + i])) << (8 * i);
    if (bytes.size() - 5 < size) break;  // cut off by the end of the process
    fields.push_back({bytes[0], std::string(bytes.substr(5, size))});
    bytes.remove_prefix(5 + size);
  }
  return fields;
}

TProbeBuffer ProbeBufferOf(const std::string& payload) {
  TProbeBuffer buffer;
  if (payload.size() < 2) return buffer;
  buffer.HasNul = payload[0] != 0;
  buffer.GuardIntact = payload[1] != 0;
  buffer.Text = payload.substr(2);
  return buffer;
}

namespace {

TProbeBuffer Take(TGuardedBuffer& buffer) {
  TProbeBuffer taken;
  const std::optional<std::string> text = buffer.Text();
  taken.HasNul = text.has_value();
  taken.Text = text ? *text : std::string(buffer.Data(), buffer.Capacity());
  taken.GuardIntact = buffer.GuardIntact();
  return taken;
}

void PutNumber(std::string& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetNumber(std::string_view bytes, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

// GetPlugInHTML read as returning a 32-bit register: the contract's result is its lowest byte,
// and the rest shows a plug-in that returns a wider integer.
using TWideGetPlugInHTML = std::uint32_t(QUORVEL_CALL*)(QUORVEL_WINDOW, const char*, char*, char*, char*, char*);

}  // namespace

void ProbeQuery(const std::string& library, TProbeSink sink) {
  TProbeRecordWriter record;
  const TDynamicLibrary loaded = TDynamicLibrary::Load(library);
  if (!loaded) {
    record.Field(ProbeLoadFailed, LastLoaderError());
    record.Field(ProbeDone, "");
    return sink(record);
  }
  const auto getName = loaded.Lookup<TGetPlugInName>(QUORVEL_GET_PLUGIN_NAME);
  const auto getDescription = loaded.Lookup<TGetPlugInDescription>(QUORVEL_GET_PLUGIN_DESCRIPTION);
  const bool hasHtml = loaded.Lookup(QUORVEL_GET_PLUGIN_HTML) != nullptr;
  record.Field(ProbeExports, std::string{static_cast<char>(getName != nullptr),
                                         static_cast<char>(getDescription != nullptr), static_cast<char>(hasHtml)});
  sink(record);
  if (getName != nullptr) {
    TGuardedBuffer name(QUORVEL_NAME_SIZE);
    getName(name.Data());
    record.Buffer(ProbeName, Take(name));
    sink(record);
  }
  if (getDescription != nullptr) {
    TGuardedBuffer description(QUORVEL_NAME_SIZE);
    getDescription(description.Data());
    record.Buffer(ProbeDescription, Take(description));
    sink(record);
  }
  record.Field(ProbeDone, "");
  sink(record);
}

void ProbeCall(const std::string& library, const std::optional<std::string>& selection, TProbeSink sink) {
  TProbeRecordWriter record;
  const TDynamicLibrary loaded = TDynamicLibrary::Load(library);
  const auto getHtml = loaded.Lookup<TWideGetPlugInHTML>(QUORVEL_GET_PLUGIN_HTML);
  if (getHtml == nullptr) {
    record.Field(ProbeLoadFailed, loaded ? "no GetPlugInHTML export" : LastLoaderError());
    record.Field(ProbeDone, "");
    return sink(record);
  }
  std::array<TGuardedBuffer, 4> pieces{TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE),
                                       TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE)};
  const auto start = std::chrono::steady_clock::now();
  const std::uint32_t result = getHtml(0, selection ? selection->c_str() : nullptr, pieces[0].Data(),
                                       pieces[1].Data(), pieces[2].Data(), pieces[3].Data());
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  std::string payload;
  PutNumber(payload, result, 4);
  PutNumber(payload, static_cast<std::uint64_t>(elapsed.count()), 8);
  record.Field(ProbeResult, payload);
  for (TGuardedBuffer& piece : pieces) record.Buffer(ProbePiece, Take(piece));
  record.Field(ProbeDone, "");
  sink(record);
}

TQueryProbe QueryProbeOf(const std::vector<TProbeField>& fields, TProbeEnd end) {
  TQueryProbe probe;
  probe.End = end;
  for (const TProbeField& field : fields) {
    if (field.Tag == ProbeLoadFailed) probe.End = {TProbeEnd::LoadFailed, 0, 0, field.Payload};
    if (field.Tag == ProbeExports && field.Payload.size() == 3) {
      probe.HasName = field.Payload[0] != 0;
      probe.HasDescription = field.Payload[1] != 0;
      probe.HasHtml = field.Payload[2] != 0;
    }
    if (field.Tag == ProbeName) probe.Name = ProbeBufferOf(field.Payload);
    if (field.Tag == ProbeDescription) probe.Description = ProbeBufferOf(field.Payload);
    if (field.Tag == ProbeDone && probe.End.Kind != TProbeEnd::LoadFailed) probe.End = {};
  }
  return probe;
}

TCallProbe CallProbeOf(const std::vector<TProbeField>& fields, TProbeEnd end) {
  TCallProbe probe;
  probe.End = end;
  std::size_t piece = 0;
  for (const TProbeField& field : fields) {
    if (field.Tag == ProbeLoadFailed) probe.End = {TProbeEnd::LoadFailed, 0, 0, field.Payload};
    if (field.Tag == ProbeResult && field.Payload.size() == 12) {
      probe.Result = static_cast<std::uint32_t>(GetNumber(field.Payload, 4));
      probe.Elapsed = std::chrono::nanoseconds(static_cast<std::int64_t>(GetNumber(field.Payload.substr(4), 8)));
    }
    if (field.Tag == ProbePiece && piece < probe.Pieces.size()) probe.Pieces[piece++] = ProbeBufferOf(field.Payload);
    if (field.Tag == ProbeDone && probe.End.Kind != TProbeEnd::LoadFailed) probe.End = {};
  }
  return probe;
}
