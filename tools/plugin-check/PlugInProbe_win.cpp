// The probe on Windows: each step in a child process that is the checker itself started with
// "--probe", writing its record to an inherited pipe. A child that runs past the time is ended;
// one that ends with an exception code is reported with that code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/SystemPaths.h"
#include "tools/plugin-check/PlugInProbe.h"
#include "tools/plugin-check/ProbeRecord.h"

namespace {

HANDLE ProbeChannel = INVALID_HANDLE_VALUE;

void SendToParent(TProbeRecordWriter& record) {
  const std::string& bytes = record.Bytes();
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(ProbeChannel, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      ExitProcess(125);
    done += written;
  }
  record.Clear();
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char byte : bytes) {
    hex += digits[static_cast<unsigned char>(byte) >> 4];
    hex += digits[static_cast<unsigned char>(byte) & 0xF];
  }
  return hex;
}

std::string Unhex(const char* hex) {
  std::string bytes;
  for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    const char pair[3] = {hex[i], hex[i + 1], '\0'};
    bytes += static_cast<char>(std::strtoul(pair, nullptr, 16));
  }
  return bytes;
}

// Starts the checker itself as "--probe <step> <channel> <library> [selection]" and reads its
// record until it ends, or ends it at the deadline.
std::vector<TProbeField> RunInChild(const std::string& step, const std::string& library,
                                    const std::string& selectionArgument, std::chrono::milliseconds timeout,
                                    TProbeEnd& end) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::fflush(nullptr);
  std::string command = "\"";
  command += GetExecutablePath().string();
  command += "\" --probe ";
  command += step;
  command += ' ';
  command += std::to_string(reinterpret_cast<std::uintptr_t>(writeEnd));
  command += " \"";
  command += library;
  command += '"';
  command += selectionArgument;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // What the plug-in prints goes to the checker's error output, apart from the findings.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &child);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("the checker cannot start its probe process");
  }
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ended = false;
  for (;;) {
    DWORD available = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char chunk[65536];
      DWORD got = 0;
      if (!ReadFile(readEnd, chunk, std::min<DWORD>(available, sizeof chunk), &got, nullptr) || got == 0) break;
      bytes.append(chunk, got);
    }
    if (ended) break;  // drained after the child ended
    if (WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0) {
      ended = true;
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, INFINITE);
      end = {TProbeEnd::Hung, 0, 0, {}};
      break;
    }
  }
  if (ended) {
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    // Exception codes have their two top bits set; anything else is an exit status.
    if ((code & 0xC0000000u) == 0xC0000000u) end = {TProbeEnd::Crashed, static_cast<int>(code), 0, {}};
    else end = {TProbeEnd::Exited, 0, static_cast<int>(code), {}};
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(readEnd);
  return ParseProbeRecord(bytes);
}

}  // namespace

TQueryProbe TPlugInProbe::Query(const std::string& library) const {
  TProbeEnd end;
  const std::vector<TProbeField> fields = RunInChild("query", library, "", FTimeout, end);
  return QueryProbeOf(fields, end);
}

TCallProbe TPlugInProbe::Call(const std::string& library, const std::optional<std::string>& selection) const {
  TProbeEnd end;
  std::string argument;
  if (selection) {
    argument = " ";
    argument += selection->empty() ? std::string("-") : Hex(*selection);
  }
  const std::vector<TProbeField> fields = RunInChild("call", library, argument, FTimeout, end);
  return CallProbeOf(fields, end);
}

namespace {

// A fault the plug-in leaves unhandled ends the probe at once with its code, before any error box
// or debugger of the system's could hold it until the deadline.
LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* fault) {
  TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int RunProbeChild(int argc, char** argv) {
  if (argc < 5) return 2;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndWithExceptionCode);
  ProbeChannel = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(argv[3], nullptr, 10)));
  const std::string step = argv[2];
  if (step == "query") {
    ProbeQuery(argv[4], SendToParent);
  } else if (step == "call") {
    std::optional<std::string> selection;
    if (argc >= 6) selection = std::strcmp(argv[5], "-") == 0 ? std::string() : Unhex(argv[5]);
    ProbeCall(argv[4], selection, SendToParent);
  } else {
    return 2;
  }
  return 0;
}

void PrepareConsole() { SetConsoleOutputCP(CP_UTF8); }

std::string SignalName(int signal) {
  char code[32];
  std::snprintf(code, sizeof code, "exception 0x%08X", static_cast<unsigned>(signal));
  std::string name = code;
  const auto value = static_cast<unsigned>(signal);
  if (value == 0xC0000005u) name += " (access violation)";
  if (value == 0xC00000FDu) name += " (stack overflow)";
  if (value == 0xC0000409u) name += " (fast fail / abort)";
  return name;
}

std::string LastLoaderError() { return "LoadLibrary failed with error " + std::to_string(GetLastError()); }
