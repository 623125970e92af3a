// The probe on POSIX systems: each step in a forked child of the checker that speaks over a
// pipe of its own, in a process group of its own so that whatever the plug-in starts ends with it.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tools/plugin-check/PlugInProbe.h"
#include "tools/plugin-check/ProbeRecord.h"

namespace {

int ProbeChannel = -1;

void SendToParent(TProbeRecordWriter& record) {
  const std::string& bytes = record.Bytes();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(ProbeChannel, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) _exit(125);
    done += static_cast<std::size_t>(written);
  }
  record.Clear();
}

// Runs step in a child and reads its record until it ends, or kills it at the deadline.
std::vector<TProbeField> RunInChild(const std::function<void()>& step, std::chrono::milliseconds timeout,
                                    TProbeEnd& end) {
  // What the checker has printed must not be printed again by a child that calls exit().
  std::fflush(nullptr);
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    setpgid(0, 0);
    close(channel[0]);
    ProbeChannel = channel[1];
    // What the plug-in prints goes to the checker's error output, apart from the findings.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    // A fault ends the child with its signal, even where a sanitizer installed handlers.
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(fault, SIG_DFL);
    try {
      step();
    } catch (...) {
      _exit(124);  // the child must never return into the checker's own code
    }
    _exit(0);
  }
  setpgid(child, child);  // also here, so the group exists before the parent may signal it
  close(channel[1]);
  fcntl(channel[0], F_SETFL, O_NONBLOCK);
  std::string bytes;
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pollfd readable{channel[0], POLLIN, 0};
    poll(&readable, 1, 10);
    char chunk[65536];
    ssize_t got;
    while ((got = read(channel[0], chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
    if (ended) break;  // drained after the child ended: a grandchild may hold the pipe open
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      end = {TProbeEnd::Hung, 0, 0, {}};
      break;
    }
  }
  kill(-child, SIGKILL);  // anything the plug-in left running
  close(channel[0]);
  if (ended) {
    if (WIFSIGNALED(status)) end = {TProbeEnd::Crashed, WTERMSIG(status), 0, {}};
    else end = {TProbeEnd::Exited, 0, WEXITSTATUS(status), {}};
  }
  return ParseProbeRecord(bytes);
}

}  // namespace

TQueryProbe TPlugInProbe::Query(const std::string& library) const {
  TProbeEnd end;
  const std::vector<TProbeField> fields = RunInChild([&] { ProbeQuery(library, SendToParent); }, FTimeout, end);
  return QueryProbeOf(fields, end);
}

TCallProbe TPlugInProbe::Call(const std::string& library, const std::optional<std::string>& selection) const {
  TProbeEnd end;
  const std::vector<TProbeField> fields =
      RunInChild([&] { ProbeCall(library, selection, SendToParent); }, FTimeout, end);
  return CallProbeOf(fields, end);
}

// Each step runs in a forked child here: the checker is never started as a probe.
int RunProbeChild(int, char**) { return 2; }

void PrepareConsole() {}

std::string SignalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  const char* description = strsignal(signal);
  std::string name = abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
  if (description != nullptr) name += std::string(" (") + description + ")";
  return name;
}

std::string LastLoaderError() {
  const char* message = dlerror();
  return message != nullptr ? message : "the library does not load";
}
