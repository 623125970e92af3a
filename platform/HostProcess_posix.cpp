// Host processes on POSIX systems: a socket pair, posix_spawn into a process group of its own,
// and on Linux a parent-death signal in the child.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/HostProcess.h"
#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"

extern char** environ;

namespace {

// The descriptor number of the channel in the child. 0 to 2 stay the child's standard streams.
constexpr int ChildChannel = 3;
constexpr const char* ChannelOption = "--channel=";
constexpr const char* ParentOption = "--parent=";

// How long a child gets to end by itself once its channel is closed, before it is killed.
constexpr auto GraceTime = std::chrono::milliseconds(200);

class TSpawnSetup {
 public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attributes);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
  }
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
};

#if defined(__linux__)
// The numbers in a /proc children file, read with async-signal-safe calls only; false when the
// file cannot be read. At most capacity numbers are kept.
bool ReadChildren(const char* path, pid_t* pids, int capacity, int& count) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  char text[4096];
  long length = 0;
  for (ssize_t n; length < static_cast<long>(sizeof text) - 1 &&
                  (n = read(file, text + length, sizeof text - 1 - static_cast<std::size_t>(length))) > 0;)
    length += n;
  close(file);
  long value = -1;
  for (long i = 0; i <= length; ++i) {
    const char c = i < length ? text[i] : ' ';
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else if (value >= 0) {
      if (count < capacity) pids[count++] = static_cast<pid_t>(value);
      value = -1;
    }
  }
  return true;
}

// "/proc/<pid>/task" for pid, or "/proc/self/task" for 0, written into path; async-signal-safe.
void TaskFolderOf(pid_t pid, char* path, std::size_t size) {
  char digits[16];
  int n = 0;
  for (long v = pid; v > 0 && n < 15; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  std::size_t at = 0;
  for (const char* p = "/proc/"; *p != '\0' && at < size - 1; ++p) path[at++] = *p;
  if (pid == 0)
    for (const char* p = "self"; *p != '\0' && at < size - 1; ++p) path[at++] = *p;
  while (n > 0 && at < size - 1) path[at++] = digits[--n];
  for (const char* p = "/task"; *p != '\0' && at < size - 1; ++p) path[at++] = *p;
  path[at] = '\0';
}

// Adds the children of every thread of pid (0: this process) to pids; async-signal-safe.
void AddChildrenOf(pid_t pid, pid_t* pids, int capacity, int& count) {
  char folder[64];
  TaskFolderOf(pid, folder, sizeof folder);
  const int tasks = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return;
  alignas(8) char entries[2048];
  for (long n; (n = syscall(SYS_getdents64, tasks, entries, sizeof entries)) > 0;) {
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      unsigned short length = 0;
      std::memcpy(&length, entries + at + 16, sizeof length);
      const char* name = entries + at + 19;
      if (name[0] >= '0' && name[0] <= '9') {
        char path[96];
        std::size_t end = std::strlen(folder);
        std::memcpy(path, folder, end);
        path[end++] = '/';
        for (std::size_t i = 0; name[i] != '\0' && end < sizeof path - 10; ++i) path[end++] = name[i];
        std::memcpy(path + end, "/children", 10);
        ReadChildren(path, pids, capacity, count);
      }
      at += length;
    }
  }
  close(tasks);
}

// Ends every process below pid (0: this process), however far it went from the group (a session
// of its own, say): each one found is stopped before its own children are read, so none forks
// past the walk, and then all are killed. Async-signal-safe: a signal handler runs it. A process
// whose parent ended before the walk has left the tree and is not found.
void KillDescendants(pid_t pid = 0) {
  pid_t found[1024];
  int count = 0;
  AddChildrenOf(pid, found, 1024, count);
  for (int i = 0; i < count; ++i) {
    kill(found[i], SIGSTOP);
    AddChildrenOf(found[i], found, 1024, count);
  }
  for (int i = 0; i < count; ++i) kill(found[i], SIGKILL);
}

// True when the credentials the kernel attached to a read name process as the writer.
bool WrittenBy(msghdr& message, pid_t process) {
  if ((message.msg_flags & MSG_CTRUNC) != 0) return false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
    ucred writer{};
    std::memcpy(&writer, CMSG_DATA(c), sizeof writer);
    return writer.pid == process;
  }
  return false;
}
#endif

}  // namespace

struct THostProcess::TNative {
  int Channel = -1;
  pid_t Pid = -1;
  bool Ended = false;
  THostProcessEnd How;
  void Reaped(int status) {
    Ended = true;
    if (WIFSIGNALED(status)) How = {true, WTERMSIG(status)};
    else if (WIFEXITED(status)) How = {false, WEXITSTATUS(status)};
  }
};

std::unique_ptr<THostProcess> THostProcess::Start(const std::filesystem::path& program) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw TQuorvelError(std::string("socketpair: ") + std::strerror(errno));
  const int ours = ends[0], theirs = ends[1];
#if defined(__linux__)
  // Every read on our end then carries the process that wrote it, and one read never joins the
  // bytes of two writers: what any other process writes into the channel (a child the plug-in made
  // without the C library, which keeps the host's end) is told apart from the host's own replies.
  const int passCredentials = 1;
  setsockopt(ours, SOL_SOCKET, SO_PASSCRED, &passCredentials, sizeof passCredentials);
#endif

  TSpawnSetup setup;
  // dup2 onto the child's fixed number clears close-on-exec there; the standard input becomes
  // empty so a plug-in reading it never steals the editor's terminal.
  posix_spawn_file_actions_adddup2(&setup.Actions, theirs, ChildChannel);
  posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0);
  // Nothing else the editor holds (files, pipes, sockets it was started with) reaches the plug-in.
  posix_spawn_file_actions_addclosefrom_np(&setup.Actions, ChildChannel + 1);
  // A group of its own: ending the host ends what its plug-in started too. Signals the editor
  // ignores or blocks (SIGPIPE, for one) are back to their defaults in the host.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.Attributes, &all);
  posix_spawnattr_setsigmask(&setup.Attributes, &none);
  posix_spawnattr_setpgroup(&setup.Attributes, 0);
  posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string programText = program.string();
  std::string channelArg = ChannelOption + std::to_string(ChildChannel);
  std::string parentArg = ParentOption + std::to_string(getpid());
  char* argv[] = {programText.data(), channelArg.data(), parentArg.data(), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, programText.c_str(), &setup.Actions, &setup.Attributes, argv, environ);
  close(theirs);
  if (failed != 0) {
    close(ours);
    throw TQuorvelError("无法启动插件宿主程序“" + programText + "”：" + std::strerror(failed));
  }
  fcntl(ours, F_SETFL, fcntl(ours, F_GETFL) | O_NONBLOCK);
  auto native = std::make_unique<TNative>();
  native->Channel = ours;
  native->Pid = pid;
  return std::unique_ptr<THostProcess>(new THostProcess(std::move(native), static_cast<long>(pid)));
}

THostProcess::THostProcess(std::unique_ptr<TNative> native, long processNumber)
    : FNative(std::move(native)), FProcessNumber(processNumber) {}

THostProcess::~THostProcess() {
  // A host waiting for its next request sees the channel close and ends by itself; one that
  // does not within the grace time is killed.
  close(FNative->Channel);
  const auto deadline = std::chrono::steady_clock::now() + GraceTime;
  while (!HasEnded() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  Kill();
}

bool THostProcess::Wait(bool forWriting, int timeoutMs) {
  pollfd entry{FNative->Channel, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  const int n = poll(&entry, 1, timeoutMs);
  return n > 0;
}

std::ptrdiff_t THostProcess::Read(char* buffer, std::size_t size) {
#if defined(__linux__)
  iovec data{buffer, size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t n = recvmsg(FNative->Channel, &message, MSG_CMSG_CLOEXEC);
  // Bytes the host did not write break the channel like bytes that make no frame.
  if (n > 0) return WrittenBy(message, FNative->Pid) ? n : -1;
#else
  const ssize_t n = recv(FNative->Channel, buffer, size, 0);
  if (n > 0) return n;
#endif
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return -1;
}

std::ptrdiff_t THostProcess::Write(const char* data, std::size_t size) {
  // No SIGPIPE when the host has gone: the error says so.
  const ssize_t n = send(FNative->Channel, data, size, MSG_NOSIGNAL);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return -1;
}

bool THostProcess::HasEnded() {
  if (FNative->Ended) return true;
  int status = 0;
  const pid_t r = waitpid(FNative->Pid, &status, WNOHANG);
  if (r == FNative->Pid) FNative->Reaped(status);
  if (r < 0 && errno == ECHILD) FNative->Ended = true;
  return FNative->Ended;
}

THostProcessEnd THostProcess::End() const { return FNative->How; }

void THostProcess::Kill() {
#if defined(__linux__)
  // What the plug-in started and took out of the host's group: stopped first, so that none forks
  // again meanwhile, then killed. A host that is gone has no descendants left to find.
  if (!FNative->Ended) {
    kill(FNative->Pid, SIGSTOP);
    KillDescendants(FNative->Pid);
  }
#endif
  // The whole group: the host and any process its plug-in started. The group outlives its
  // leader while members remain, so this also reaches children of a host that has ended.
  kill(-FNative->Pid, SIGKILL);
  if (!FNative->Ended) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(FNative->Pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r == FNative->Pid) FNative->Reaped(status);
    FNative->Ended = true;
  }
}

// ---- The child's side --------------------------------------------------------------------

struct THostChannel::TNative {
  int Channel = -1;
};

namespace {

// The channel's descriptor, closed in every process the host forks.
int ForkedChannel = -1;

long OptionValue(int argc, char** argv, const char* option) {
  const std::size_t n = std::strlen(option);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], option, n) == 0) return std::strtol(argv[i] + n, nullptr, 10);
  return -1;
}

}  // namespace

std::unique_ptr<THostChannel> THostChannel::Open(int argc, char** argv) {
  const long channel = OptionValue(argc, argv, ChannelOption);
  const long parent = OptionValue(argc, argv, ParentOption);
  if (channel < 0 || parent <= 0) return nullptr;
#if defined(__linux__)
  // Told when the editor dies, even in the middle of a plug-in call, and then ends its whole
  // group: itself and whatever its plug-in started. The check after it closes the window in
  // which the editor died before the request took effect.
  struct sigaction endGroup {};
  endGroup.sa_handler = [](int) {
    KillDescendants();
    kill(0, SIGKILL);
  };
  sigaction(SIGTERM, &endGroup, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  if (getppid() != static_cast<pid_t>(parent)) return nullptr;
  // The signal above can be ignored or caught by a plug-in: a thread of the host's own also
  // watches for the editor's end and then ends the whole group.
  std::thread([parent] {
    while (getppid() == static_cast<pid_t>(parent)) std::this_thread::sleep_for(std::chrono::milliseconds(200));
#if defined(__linux__)
    KillDescendants();
#endif
    kill(0, SIGKILL);
  }).detach();
  // A fault in the plug-in ends the host with its signal, which the editor and the checker read,
  // even in a build whose sanitizer installed handlers of its own.
#if defined(__linux__)
  // First what the plug-in started, in its group or out of it, is ended; then the fault takes its
  // course. The handler runs on a stack of its own, so a stack overflow reaches it too.
  static char faultStack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = faultStack;
  alternate.ss_size = sizeof faultStack;
  sigaltstack(&alternate, nullptr);
  struct sigaction onFault {};
  onFault.sa_handler = [](int fault) {
    KillDescendants();
    raise(fault);  // the handler is reset: the host ends with the fault's signal
  };
  onFault.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&onFault.sa_mask);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(fault, &onFault, nullptr);
#else
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(fault, SIG_DFL);
#endif
  // A crashing plug-in leaves no core file behind.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  fcntl(static_cast<int>(channel), F_SETFD, FD_CLOEXEC);
  // Nor does a process the plug-in forks keep a copy: it could write replies the host never gave
  // (one for the next library's question during the scan, say) or read requests meant for the
  // host. A program it starts loses the channel through close-on-exec.
  ForkedChannel = static_cast<int>(channel);
  pthread_atfork(nullptr, nullptr, [] { close(ForkedChannel); });
  auto native = std::make_unique<TNative>();
  native->Channel = static_cast<int>(channel);
  return std::unique_ptr<THostChannel>(new THostChannel(std::move(native)));
}

THostChannel::THostChannel(std::unique_ptr<TNative> native) : FNative(std::move(native)) {}

THostChannel::~THostChannel() { close(FNative->Channel); }

bool THostChannel::ReadAll(char* buffer, std::size_t size) {
  while (size > 0) {
    const ssize_t n = read(FNative->Channel, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool THostChannel::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(FNative->Channel, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void THostChannel::EndWithChildren() {
#if defined(__linux__)
  KillDescendants();
#endif
  kill(0, SIGKILL);
  _exit(0);
}

namespace {

// What an ELF file's header says of the code it holds: its class (32- or 64-bit) and its
// machine. Not an ELF file: nothing.
struct TElfKind {
  unsigned char Class = 0;
  std::uint16_t Machine = 0;
};

// The first bytes of file, as far as it has them; nothing when it cannot be read. NotRegular
// is set for a file that is no regular file (a FIFO, a device, a folder): it is not read at all,
// since reading one can wait for ever and the caller may be the window's thread.
std::optional<std::string> HeadOfFile(const std::filesystem::path& file, std::size_t size, bool& notRegular) {
  notRegular = false;
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string head(size, '\0');
  struct stat info {};
  ssize_t n = -1;
  if (fstat(fd, &info) == 0) {
    notRegular = !S_ISREG(info.st_mode);
    if (!notRegular) {
      do n = pread(fd, head.data(), size, 0);
      while (n < 0 && errno == EINTR);
    }
  }
  close(fd);
  if (n < 0) return std::nullopt;
  head.resize(static_cast<std::size_t>(n));
  return head;
}

std::optional<TElfKind> ElfKindOf(const std::string& head) {
  if (head.size() < 20) return std::nullopt;
  const auto* header = reinterpret_cast<const unsigned char*>(head.data());
  if (std::memcmp(header, "\x7F" "ELF", 4) != 0) return std::nullopt;
  // e_machine is in the file's own byte order (EI_DATA: 1 little-endian, 2 big-endian).
  const std::uint16_t machine = header[5] == 2 ? static_cast<std::uint16_t>(header[18] << 8 | header[19])
                                               : static_cast<std::uint16_t>(header[19] << 8 | header[18]);
  return TElfKind{header[4], machine};
}

constexpr unsigned char ElfClass32 = 1;
constexpr std::uint16_t ElfMachineI386 = 3;

}  // namespace

std::filesystem::path HostProgramFor(const std::filesystem::path& library) {
  const std::filesystem::path beside = std::filesystem::path(GetExecutablePath()).parent_path();
  bool notRegular = false;
  const std::optional<std::string> head = HeadOfFile(library, 20, notRegular);
  // Only a regular file can be a library: anything else has no host.
  if (notRegular) return {};
  const std::optional<TElfKind> kind = head ? ElfKindOf(*head) : std::nullopt;
  bool ownNotRegular = false;
  const std::optional<std::string> ownHead = HeadOfFile(GetExecutablePath(), 20, ownNotRegular);
  const std::optional<TElfKind> own = ownHead ? ElfKindOf(*ownHead) : std::nullopt;
  // A library of the editor's own kind, or a file that is no ELF library at all (the host then
  // says it cannot load it), goes to the host built with the editor.
  if (!kind || !own || (kind->Class == own->Class && kind->Machine == own->Machine))
    return beside / "quorvel-plugin-host";
  // A 32-bit x86 library goes to the 32-bit host, when it is installed; any other kind has no host.
  if (kind->Class == ElfClass32 && kind->Machine == ElfMachineI386) {
    std::filesystem::path host32 = beside / "quorvel-plugin-host-i686";
    std::error_code error;
    if (std::filesystem::is_regular_file(host32, error)) return host32;
  }
  return {};
}
