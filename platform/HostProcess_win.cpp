// Host processes on Windows: two anonymous pipes whose host ends are the only handles the host
// inherits, a writer thread so that a full pipe never blocks the caller, a job object that ends
// the host and whatever it started (also when the editor dies), and the host picked by the
// machine type in the library's PE header.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// Writes to the host on a thread of its own. Anonymous pipes have no non-blocking writes: a
// request larger than the pipe holds blocks its writer until the host reads, and the editor's
// thread must go on running the waiter's ticks meanwhile (the window paints, the user can stop
// the plug-in).
class TPipeWriter {
 public:
  explicit TPipeWriter(HANDLE pipe) : FPipe(pipe) {
    InitializeSRWLock(&FLock);
    InitializeConditionVariable(&FChanged);
    FThread.Reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
    if (FThread.Get() == nullptr) throw TQuorvelError("CreateThread: " + SystemMessage(GetLastError()));
  }
  // The thread must not be in a write that can never end: the host has read it, or has ended.
  ~TPipeWriter() {
    Locked([&] { FStop = true; });
    WakeAllConditionVariable(&FChanged);
    WaitForSingleObject(FThread.Get(), INFINITE);
  }
  TPipeWriter(const TPipeWriter&) = delete;
  TPipeWriter& operator=(const TPipeWriter&) = delete;

  // Takes up to PipeSize bytes to write when the thread is idle: the count taken, 0 while it is
  // busy, -1 once a write has failed (the host has gone).
  std::ptrdiff_t Take(const char* data, std::size_t size) {
    std::ptrdiff_t taken = 0;
    Locked([&] {
      if (FFailed) taken = -1;
      if (FFailed || FBusy) return;
      FPending.assign(data, std::min<std::size_t>(size, PipeSize));
      FBusy = true;
      taken = static_cast<std::ptrdiff_t>(FPending.size());
    });
    if (taken > 0) WakeAllConditionVariable(&FChanged);
    return taken;
  }
  // Waits at most timeoutMs for the thread to be idle; true when it is.
  bool WaitIdle(int timeoutMs) {
    bool idle = false;
    Locked([&] {
      if (FBusy) SleepConditionVariableSRW(&FChanged, &FLock, static_cast<DWORD>(timeoutMs), 0);
      idle = !FBusy;
    });
    return idle;
  }
  bool Busy() {
    bool busy = false;
    Locked([&] { busy = FBusy; });
    return busy;
  }

 private:
  template <class TAction>
  void Locked(TAction action) {
    AcquireSRWLockExclusive(&FLock);
    action();
    ReleaseSRWLockExclusive(&FLock);
  }

  static DWORD WINAPI Run(void* self) {
    static_cast<TPipeWriter*>(self)->Loop();
    return 0;
  }

  void Loop() {
    for (;;) {
      std::string data;
      bool stop = false;
      Locked([&] {
        while (!FBusy && !FStop) SleepConditionVariableSRW(&FChanged, &FLock, INFINITE, 0);
        stop = !FBusy;
        data.swap(FPending);
      });
      if (stop) return;
      bool written = true;
      for (std::size_t done = 0; written && done < data.size();) {
        DWORD count = 0;
        written = WriteFile(FPipe, data.data() + done, static_cast<DWORD>(data.size() - done), &count, nullptr) &&
                  count > 0;
        done += count;
      }
      Locked([&] {
        FBusy = false;
        FFailed = FFailed || !written;
      });
      WakeAllConditionVariable(&FChanged);
    }
  }

  HANDLE FPipe;
  THandle FThread;
  SRWLOCK FLock;
  CONDITION_VARIABLE FChanged;
  std::string FPending;
  bool FBusy = false;
  bool FFailed = false;
  bool FStop = false;
};

// The attribute that limits what a new process inherits to the handles named.
class TInheritList {
 public:
  explicit TInheritList(std::vector<HANDLE> handles) : FHandles(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    FBuffer.resize(size);
    FList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FBuffer.data());
    if (!InitializeProcThreadAttributeList(FList, 1, 0, &size))
      throw TQuorvelError("InitializeProcThreadAttributeList: " + SystemMessage(GetLastError()));
    if (!UpdateProcThreadAttribute(FList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, FHandles.data(),
                                   FHandles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      const DWORD error = GetLastError();
      DeleteProcThreadAttributeList(FList);
      throw TQuorvelError("UpdateProcThreadAttribute: " + SystemMessage(error));
    }
  }
  ~TInheritList() { DeleteProcThreadAttributeList(FList); }
  TInheritList(const TInheritList&) = delete;
  TInheritList& operator=(const TInheritList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return FList; }

 private:
  std::vector<HANDLE> FHandles;  // the attribute points into this
  std::vector<char> FBuffer;
  LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
};

}  // namespace

struct THostProcess::TNative {
  THandle ToHost, FromHost, Process, Job;
  std::unique_ptr<TPipeWriter> Writer;
  bool Ended = false;
};

std::unique_ptr<THostProcess> THostProcess::Start(const std::filesystem::path& program) {
  auto native = std::make_unique<TNative>();
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  THandle hostIn, hostOut;
  if (!CreatePipe(hostIn.Out(), native->ToHost.Out(), &inheritable, PipeSize) ||
      !CreatePipe(native->FromHost.Out(), hostOut.Out(), &inheritable, PipeSize))
    throw TQuorvelError("CreatePipe: " + SystemMessage(GetLastError()));
  // Only the host's ends are inherited.
  SetHandleInformation(native->ToHost.Get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(native->FromHost.Get(), HANDLE_FLAG_INHERIT, 0);
  native->Writer = std::make_unique<TPipeWriter>(native->ToHost.Get());

  std::wstring commandLine = L"\"" + program.wstring() + L"\" " + std::filesystem::path(ChannelOption).wstring() +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(hostIn.Get())) + L"," +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(hostOut.Get())) + L" " +
                             std::filesystem::path(ParentOption).wstring() + std::to_wstring(GetCurrentProcessId());
  // The host inherits its two channel ends and nothing else the editor holds inheritable (files,
  // pipes of other children, handles its libraries opened).
  const TInheritList inherit({hostIn.Get(), hostOut.Get()});
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = inherit.Get();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      &startup.StartupInfo, &info)) {
    const DWORD error = GetLastError();
    throw TQuorvelError("无法启动插件宿主程序“" + PathToUtf8(program) + "”：" + SystemMessage(error));
  }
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
  // A write the host has not read would never end: the host goes first then.
  if (FNative->Writer->Busy()) Kill();
  FNative->Writer.reset();
  FNative->ToHost.Reset();
  WaitForSingleObject(FNative->Process.Get(), GraceTime);
  Kill();
}

bool THostProcess::Wait(bool forWriting, int timeoutMs) {
  if (forWriting) return FNative->Writer->WaitIdle(timeoutMs);
  // Anonymous pipes cannot be waited on: look, then wait a millisecond on the process.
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

std::ptrdiff_t THostProcess::Write(const char* data, std::size_t size) { return FNative->Writer->Take(data, size); }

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
