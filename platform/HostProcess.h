// A helper program of ours run as a child process with a private two-way channel: the parent's
// side (start, non-blocking transfer, end) and the child's side (finding the channel, ending
// with the parent).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

// How a child process ended: by itself with an exit status, or ended by a signal (POSIX) or an
// unhandled exception (Windows, where the code is the exception's).
struct THostProcessEnd {
  bool Signalled = false;
  int Code = 0;  // the exit status, the signal number or the exception code
};

// The running child and the parent's end of its channel. The channel is neither the child's
// standard input nor its output: what the child prints goes where the parent's output goes.
// Ending the object ends the child and every process it started that stayed in its group
// (POSIX) or job (Windows).
class THostProcess {
 public:
  // Starts program with the channel. Throws TQuorvelError when it cannot be started.
  static std::unique_ptr<THostProcess> Start(const std::filesystem::path& program);
  ~THostProcess();
  THostProcess(const THostProcess&) = delete;
  THostProcess& operator=(const THostProcess&) = delete;

  // Waits at most timeoutMs for bytes to read (or, with forWriting, for room to write) or for
  // the channel to close. False on timeout.
  bool Wait(bool forWriting, int timeoutMs);
  // Moves bytes without blocking: the count moved, 0 when nothing can move now, -1 when the
  // channel is closed (for Read: after the last byte was read).
  std::ptrdiff_t Read(char* buffer, std::size_t size);
  std::ptrdiff_t Write(const char* data, std::size_t size);

  // True once the child process has ended (it is then reaped).
  bool HasEnded();
  // How the child ended; meaningful once HasEnded is true. After Kill, the kill's own signal or
  // code unless the child had ended before.
  THostProcessEnd End() const;
  // Ends the child, and what it started, at once.
  void Kill();
  long ProcessNumber() const { return FProcessNumber; }

  struct TNative;

 private:
  explicit THostProcess(std::unique_ptr<TNative> native, long processNumber);
  std::unique_ptr<TNative> FNative;
  long FProcessNumber;
};

// The child's end of the channel, named on its command line by the parent.
class THostChannel {
 public:
  // Takes the channel from the arguments and arranges for this process to end when the parent
  // does. Where workers run (THostWorker::Supported), this process also takes in every process
  // orphaned below it, so that nothing started below it can leave its tree. Empty when the
  // arguments name no channel or the parent has already gone.
  static std::unique_ptr<THostChannel> Open(int argc, char** argv);
  ~THostChannel();
  THostChannel(const THostChannel&) = delete;
  THostChannel& operator=(const THostChannel&) = delete;

  // Blocking transfers of exactly size bytes; false when the channel is closed or broken. While
  // a worker runs, a read also gives up (false) when the worker ends.
  bool ReadAll(char* buffer, std::size_t size);
  bool WriteAll(const char* data, std::size_t size);

  // Ends this process together with every process below it (asked to end, then killed after a
  // short grace; on Windows its job, which the parent ends), then exits as how says: with its
  // exit status, or by its signal.
  [[noreturn]] void EndWithChildren(THostProcessEnd how = {});

  struct TNative;

 private:
  friend class THostWorker;
  explicit THostChannel(std::unique_ptr<TNative> native);
  std::unique_ptr<TNative> FNative;
};

// A process forked from the host to run plug-in code, so that the host itself never does: the
// worker gets a channel of its own to the host (at the descriptor number the host's channel had),
// and the host relays between it and the editor. Whatever the worker leaves behind (threads,
// processes, detached or orphaned) can reach neither the editor's channel nor a later worker's,
// and ends with the worker. Linux only; elsewhere the host runs plug-ins itself.
class THostWorker {
 public:
  static bool Supported();
  // Forks the worker, which runs work on its channel and then exits. Throws TQuorvelError when
  // no process can be forked.
  static std::unique_ptr<THostWorker> Start(const std::function<void(THostChannel&)>& work);
  // Ends the worker and every process below the host: asked to end (SIGTERM), killed after a
  // short grace, all reaped.
  ~THostWorker();
  THostWorker(const THostWorker&) = delete;
  THostWorker& operator=(const THostWorker&) = delete;

  // Blocking transfers of exactly size bytes; false once the worker has ended (or its channel
  // broke) before they were all made.
  bool ReadAll(char* buffer, std::size_t size);
  bool WriteAll(const char* data, std::size_t size);
  // True when the worker has written bytes nothing has read yet, or closed its channel.
  bool HasSpoken();
  // How the worker ended, once a transfer has failed; an exit with status 0 while it runs.
  THostProcessEnd End() const;

  struct TNative;

 private:
  explicit THostWorker(std::unique_ptr<TNative> native);
  std::unique_ptr<TNative> FNative;
};

// True when process is the host whose process number is host, or a process the host took in or
// started (its worker, which runs the plug-in).
bool IsHostOrItsWorker(long process, long host);

// The host program for the plug-in library at library: beside the running executable, the one
// whose machine type matches the library's. Empty when the library's machine type has no host.
std::filesystem::path HostProgramFor(const std::filesystem::path& library);
