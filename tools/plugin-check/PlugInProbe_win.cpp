// The probe on Windows: for now each step runs inside the checker's own process, so a plug-in
// that crashes or hangs ends or stops the checker instead of showing as a finding.
#include <windows.h>

#include <functional>

#include "tools/plugin-check/PlugInProbe.h"
#include "tools/plugin-check/ProbeRecord.h"

namespace {

std::string Received;

void Keep(TProbeRecordWriter& record) {
  Received += record.Bytes();
  record.Clear();
}

std::vector<TProbeField> RunHere(const std::function<void()>& step) {
  Received.clear();
  step();
  return ParseProbeRecord(Received);
}

}  // namespace

TQueryProbe TPlugInProbe::Query(const std::string& library) const {
  return QueryProbeOf(RunHere([&] { ProbeQuery(library, Keep); }), {});
}

TCallProbe TPlugInProbe::Call(const std::string& library, const std::optional<std::string>& selection) const {
  return CallProbeOf(RunHere([&] { ProbeCall(library, selection, Keep); }), {});
}

std::string SignalName(int signal) {
  char code[32];
  wsprintfA(code, "exception 0x%08X", static_cast<unsigned>(signal));
  return code;
}

std::string LastLoaderError() { return "LoadLibrary failed with error " + std::to_string(GetLastError()); }
