// The run's temporary files on Windows. The system deletes each when its last handle closes, the
// process's end included; a console event blanks the progress line and ends the process at once.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "platform/platform.h"
#include "platform/shown_line.h"
#include "platform/win32_error.h"

namespace platform {
namespace {

std::atomic<unsigned> gCounter{0};

// The pid and the counter tell this run's names from those of every live process; the clock's
// part keeps a name from meeting one that a killed run may have left.
unsigned long ClockBits() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<unsigned long>(now.QuadPart ^ (now.QuadPart >> 32)) ^ GetTickCount();
}

void BlankShownLine() {
  char blank[kInterruptBlankRoom];
  const std::size_t size = FormInterruptBlank(blank);
  if (size == 0) return;
  DWORD written = 0;
  // Nothing is left to do where the console takes none of it.
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), blank, static_cast<DWORD>(size), &written, nullptr);
}

// Ctrl-C, Ctrl-Break and the console's close, logoff and shutdown: the progress line is blanked
// and the process ends with STATUS_CONTROL_C_EXIT, the code with which the system's own handler
// ends a process at Ctrl-C (cmd shows it as ^C), for each of these events, so that no
// interrupted run ends with 0. Left to the next handler, the end would be another's: the C
// library's, or under Wine one that exits with 0.
//
// TerminateProcess, not ExitProcess: the handler runs in a thread of its own while the workers
// go on, and ExitProcess would stop them wherever they are (inside the heap's lock or the C
// library's, say) and then run the libraries' detach code and the exit handlers, which may wait
// for those locks for ever. TerminateProcess runs no code of the process after it. The handles
// are closed only once every thread has stopped, so the temporary files, opened to be deleted on
// their close, go with them: closing them here instead, while workers still read and write them,
// could hand a handle's number to a file opened meanwhile, and a worker's write to the wrong file.
BOOL WINAPI CleanUpAndEnd(DWORD) {
  BlankShownLine();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

std::optional<SystemError> CreateTemporaryFile(TemporaryFile& file) {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0) return LastError();
  if (length >= sizeof folder) return WindowsError(ERROR_FILENAME_EXCED_RANGE);
  char name[MAX_PATH + 64];
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::snprintf(name, sizeof name, "%slinemate-%lu-%u-%08lx.tmp", folder,
                  static_cast<unsigned long>(GetCurrentProcessId()), gCounter++, ClockBits());
    // Overlapped, so that the threads' writes at their own offsets run at once.
    const HANDLE handle = CreateFileA(
        name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.handle = reinterpret_cast<std::intptr_t>(handle);
      return std::nullopt;
    }
    const DWORD number = GetLastError();
    if (number != ERROR_FILE_EXISTS && number != ERROR_ALREADY_EXISTS) return WindowsError(number);
  }
  return WindowsError(ERROR_FILE_EXISTS);
}

std::optional<SystemError> WriteTemporaryPiece(const TemporaryFile& file, std::uint64_t offset,
                                               std::string_view bytes) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file.handle);
  // An event of the write's own: the handle itself signals the end of any write on it.
  const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) return LastError();
  std::optional<SystemError> error;
  std::uint64_t at = offset;
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    position.hEvent = done;
    DWORD written = 0;
    BOOL wrote = WriteFile(handle, bytes.data(), piece, nullptr, &position);
    if (wrote || GetLastError() == ERROR_IO_PENDING) {
      wrote = GetOverlappedResult(handle, &position, &written, TRUE);
    }
    if (!wrote || written == 0) {
      error = wrote ? WindowsError(ERROR_DISK_FULL) : LastError();
      break;
    }
    bytes.remove_prefix(written);
    at += written;
  }
  CloseHandle(done);
  return error;
}

void CloseTemporaryFile(TemporaryFile& file) {
  if (file.handle == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

void CleanUpOnInterrupt() { SetConsoleCtrlHandler(CleanUpAndEnd, TRUE); }

}  // namespace platform
