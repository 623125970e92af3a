// Host processes on Windows: two anonymous pipes whose host ends are inherited, a job object
// that ends the host and whatever it started (also when the editor dies), and the host picked
// by the machine type in the library's PE header.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/HostProcess.h"
#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"

namespace {

constexpr const char* ChannelOption = "--channel=";
constexpr const char* ParentOption = "--parent=";
constexpr DWORD PipeSize = 1 << 20;
constexpr DWORD GraceTime = 200;  // ms a host gets to end by itself once its channel is closed

std::string SystemMessage(DWORD code) { return "Windows error " + std::to_string(code); }

class THandle {
 public:
  explicit THandle(HANDLE handle = nullptr) : FHandle(handle) {}
  ~THandle() { Reset(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return FHandle; }
  void Reset(HANDLE handle = nullptr) {
    if (FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    FHandle = handle;
  }
  HANDLE* Out() { return &FHandle; }

 private:
  HANDLE FHandle;
};

}  // namespace

struct THostProcess::TNative {
  THandle ToHost, FromHost, Process, Job;
  bool Ended = false;
};

std::unique_ptr<THostProcess> THostProcess::Start(const std::filesystem::path& program) {
  auto native = std::make_unique<TNative>();
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  THandle hostIn, hostOut;
  if (!CreatePipe(hostIn.Out(), native->ToHost.Out(), &inherit, PipeSize) ||
      !CreatePipe(native->FromHost.Out(), hostOut.Out(), &inherit, PipeSize))
    throw TQuorvelError("CreatePipe: " + SystemMessage(GetLastError()));
  // Only the host's ends are inherited.
  SetHandleInformation(native->ToHost.Get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(native->FromHost.Get(), HANDLE_FLAG_INHERIT, 0);

  std::wstring commandLine = L"\"" + program.wstring() + L"\" " + std::filesystem::path(ChannelOption).wstring() +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(hostIn.Get())) + L"," +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(hostOut.Get())) + L" " +
                             std::filesystem::path(ParentOption).wstring() + std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info))
    throw TQuorvelError("无法启动插件宿主程序“" + program.string() + "”：" + SystemMessage(GetLastError()));
  THandle thread(info.hThread);
  native->Process.Reset(info.hProcess);
  // The job ends the host, and every process it starts, when the job's last handle closes:
  // when this object ends, and when the editor dies.
  native->Job.Reset(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (native->Job.Get() != nullptr)
    SetInformationJobObject(native->Job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  if (native->Job.Get() != nullptr) AssignProcessToJobObject(native->Job.Get(), native->Process.Get());
  ResumeThread(thread.Get());
  const long number = static_cast<long>(info.dwProcessId);
  return std::unique_ptr<THostProcess>(new THostProcess(std::move(native), number));
}

THostProcess::THostProcess(std::unique_ptr<TNative> native, long processNumber)
    : FNative(std::move(native)), FProcessNumber(processNumber) {}

THostProcess::~THostProcess() {
  FNative->ToHost.Reset();
  WaitForSingleObject(FNative->Process.Get(), GraceTime);
  Kill();
}

bool THostProcess::Wait(bool forWriting, int timeoutMs) {
  // Anonymous pipes cannot be waited on: look, then wait a millisecond on the process.
  if (forWriting) return true;
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(FNative->FromHost.Get(), nullptr, 0, nullptr, &available, nullptr) || available > 0)
      return true;
    if (WaitForSingleObject(FNative->Process.Get(), 1) == WAIT_OBJECT_0) return true;
    if (GetTickCount() - start >= static_cast<DWORD>(timeoutMs)) return false;
  }
}

std::ptrdiff_t THostProcess::Read(char* buffer, std::size_t size) {
  DWORD available = 0;
  if (!PeekNamedPipe(FNative->FromHost.Get(), nullptr, 0, nullptr, &available, nullptr)) return -1;
  if (available == 0) return 0;
  DWORD read = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, available));
  if (!ReadFile(FNative->FromHost.Get(), buffer, wanted, &read, nullptr)) return -1;
  return static_cast<std::ptrdiff_t>(read);
}

std::ptrdiff_t THostProcess::Write(const char* data, std::size_t size) {
  DWORD written = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, PipeSize));
  if (!WriteFile(FNative->ToHost.Get(), data, chunk, &written, nullptr)) return -1;
  return static_cast<std::ptrdiff_t>(written);
}

bool THostProcess::HasEnded() {
  if (!FNative->Ended) FNative->Ended = WaitForSingleObject(FNative->Process.Get(), 0) == WAIT_OBJECT_0;
  return FNative->Ended;
}

THostProcessEnd THostProcess::End() const {
  DWORD code = 0;
  if (!GetExitCodeProcess(FNative->Process.Get(), &code) || code == STILL_ACTIVE) return {};
  // Exception codes have their two top bits set; anything else is an exit status.
  const bool exception = (code & 0xC0000000u) == 0xC0000000u;
  return {exception, static_cast<int>(code)};
}

void THostProcess::Kill() {
  if (FNative->Job.Get() != nullptr) TerminateJobObject(FNative->Job.Get(), 1);
  TerminateProcess(FNative->Process.Get(), 1);
  WaitForSingleObject(FNative->Process.Get(), INFINITE);
  FNative->Ended = true;
}

// ---- The child's side --------------------------------------------------------------------

struct THostChannel::TNative {
  HANDLE In = nullptr;
  HANDLE Out = nullptr;
};

namespace {

const char* OptionValue(int argc, char** argv, const char* option) {
  const std::size_t n = std::strlen(option);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], option, n) == 0) return argv[i] + n;
  return nullptr;
}

// Ends the host when the editor ends, in case the job could not be set up.
DWORD WINAPI WatchParent(void* parent) {
  WaitForSingleObject(static_cast<HANDLE>(parent), INFINITE);
  ExitProcess(1);
}

// A fault the plug-in does not handle ends the host at once, with the fault's code: no system
// error dialog and no debugger waiting for someone to attach.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS* fault) {
  TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

std::unique_ptr<THostChannel> THostChannel::Open(int argc, char** argv) {
  const char* channel = OptionValue(argc, argv, ChannelOption);
  const char* parentText = OptionValue(argc, argv, ParentOption);
  unsigned long long in = 0, out = 0;
  if (channel == nullptr || parentText == nullptr || std::sscanf(channel, "%llu,%llu", &in, &out) != 2) return nullptr;
  HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(parentText, nullptr, 10)));
  if (parent == nullptr) return nullptr;
  HANDLE watcher = CreateThread(nullptr, 0, WatchParent, parent, 0, nullptr);
  if (watcher != nullptr) CloseHandle(watcher);
  // A crashing plug-in ends the host without the system's error dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  // Room on the stack for the handler when the fault is a stack overflow.
  ULONG reserve = 64 * 1024;
  SetThreadStackGuarantee(&reserve);
  auto native = std::make_unique<TNative>();
  native->In = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(in));
  native->Out = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(out));
  // Processes the plug-in starts do not inherit the channel.
  SetHandleInformation(native->In, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(native->Out, HANDLE_FLAG_INHERIT, 0);
  return std::unique_ptr<THostChannel>(new THostChannel(std::move(native)));
}

THostChannel::THostChannel(std::unique_ptr<TNative> native) : FNative(std::move(native)) {}

THostChannel::~THostChannel() {
  CloseHandle(FNative->In);
  CloseHandle(FNative->Out);
}

bool THostChannel::ReadAll(char* buffer, std::size_t size) {
  while (size > 0) {
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, PipeSize));
    if (!ReadFile(FNative->In, buffer, chunk, &read, nullptr) || read == 0) return false;
    buffer += read;
    size -= read;
  }
  return true;
}

bool THostChannel::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, PipeSize));
    if (!WriteFile(FNative->Out, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

void THostChannel::EndWithChildren() {
  // The editor's job object ends what the plug-in started when the editor closes the job.
  ExitProcess(0);
}

// ---- Which host ---------------------------------------------------------------------------

namespace {

// The Machine field of a PE file's COFF header, 0 when the file is no PE image.
std::uint16_t PeMachine(const std::filesystem::path& library) {
  std::ifstream file(library, std::ios::binary);
  char dos[0x40] = {};
  if (!file.read(dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return 0;
  std::uint32_t peOffset = 0;
  std::memcpy(&peOffset, dos + 0x3C, 4);
  char header[6] = {};
  if (!file.seekg(peOffset) || !file.read(header, sizeof header) || std::memcmp(header, "PE\0\0", 4) != 0) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(header[4]) | (static_cast<unsigned char>(header[5]) << 8));
}

}  // namespace

std::filesystem::path HostProgramFor(const std::filesystem::path& library) {
  const char* name = nullptr;
  switch (PeMachine(library)) {
    case IMAGE_FILE_MACHINE_I386: name = "quorvel-plugin-host-i686.exe"; break;
    case IMAGE_FILE_MACHINE_AMD64: name = "quorvel-plugin-host-x86_64.exe"; break;
    default: return {};
  }
  return std::filesystem::path(GetExecutablePath()).parent_path() / name;
}
