// A program for the installer test under Wine: opens a file with the "open" command of a program
// id, as Explorer does when the user picks the program under "Open with", so the test runs the
// command the installer registered with a real path in it. By default it looks the command up as
// Windows' merged HKEY_CLASSES_ROOT does (the user's classes first, then the machine's), puts the
// file in place of "%1" and starts it: Wine's shell reads the machine's classes only, so it cannot
// see a per-user registration. With --shell it asks the shell instead (ShellExecuteExW with the
// program id as the class). Waits for the program to end, so the test sees how the program it
// started ended: exits with 0 when that program exited with 0, with 3 (printing its exit code, an
// exception code when it crashed) when it exited otherwise, and with 1, printing the reason, when
// it could not start it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// Waits for the started program and takes its handle; the exit status tells how it ended.
int EndOf(HANDLE process, const std::wstring& what) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 1;
  const bool known = GetExitCodeProcess(process, &code);
  CloseHandle(process);
  if (!known) {
    std::fprintf(stderr, "the exit code of %ls is unknown: error %lu\n", what.c_str(), GetLastError());
    return 1;
  }
  if (code == 0) return 0;
  std::fprintf(stderr, "%ls ended with exit code 0x%08lx\n", what.c_str(), code);
  return 3;
}

// The program id's open command from the user's classes, else the machine's; empty when neither has one.
std::wstring OpenCommand(const std::wstring& programId) {
  const std::wstring key = L"Software\\Classes\\" + programId + L"\\shell\\open\\command";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    DWORD size = 0;
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) continue;
    std::wstring command(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command.data(), &size) != ERROR_SUCCESS)
      continue;
    command.resize(size / sizeof(wchar_t) - 1);  // the size counts the final NUL
    return command;
  }
  return {};
}

int StartCommand(const std::wstring& programId, const std::wstring& file) {
  std::wstring command = OpenCommand(programId);
  const std::size_t slot = command.find(L"%1");
  if (slot == std::wstring::npos) {
    std::fprintf(stderr, "%ls registers no open command taking a file\n", programId.c_str());
    return 1;
  }
  command.replace(slot, 2, file);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "CreateProcessW could not start %ls: error %lu\n", command.c_str(), GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  return EndOf(process.hProcess, command);
}

int AskShell(const std::wstring& programId, const std::wstring& file) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
  run.lpClass = programId.c_str();
  run.lpVerb = L"open";
  run.lpFile = file.c_str();
  run.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&run)) {
    std::fprintf(stderr, "ShellExecuteExW could not open the file with %ls: error %lu\n", programId.c_str(),
                 GetLastError());
    return 1;
  }
  if (run.hProcess == nullptr) {
    std::fprintf(stderr, "the shell opened the file with %ls but gave no process to wait for\n", programId.c_str());
    return 1;
  }
  return EndOf(run.hProcess, programId + L"'s open command");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool shell = argc == 4 && std::wstring(argv[1]) == L"--shell";
  if (argc != 3 && !shell) {
    std::fprintf(stderr, "Usage: OpenWith [--shell] <program id> <file>\n");
    return 2;
  }
  return shell ? AskShell(argv[2], argv[3]) : StartCommand(argv[1], argv[2]);
}
