// A helper program of ours run as a child process with a private two-way channel: the parent's
// side (start, non-blocking transfer, end) and the child's side (finding the channel, ending
// with the parent).
#pragma once

#include <cstddef>
#include <filesystem>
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
  // does. Empty when the arguments name no channel or the parent has already gone.
  static std::unique_ptr<THostChannel> Open(int argc, char** argv);
  ~THostChannel();
  THostChannel(const THostChannel&) = delete;
  THostChannel& operator=(const THostChannel&) = delete;

  // Blocking transfers of exactly size bytes; false when the channel is closed or broken.
  bool ReadAll(char* buffer, std::size_t size);
  bool WriteAll(const char* data, std::size_t size);

  // Ends this process together with every process it started that stayed with it (its process
  // group; on Windows its job, which the parent ends).
  [[noreturn]] void EndWithChildren();

  struct TNative;

 private:
  explicit THostChannel(std::unique_ptr<TNative> native);
  std::unique_ptr<TNative> FNative;
};

// The host program for the plug-in library at library: beside the running executable, the one
// whose machine type matches the library's. Empty when the library's machine type has no host.
std::filesystem::path HostProgramFor(const std::filesystem::path& library);
