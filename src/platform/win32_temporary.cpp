// The run's temporary files on Windows. The system deletes each when its last handle closes, the
// process's end included; a console event closes them at once, and blanks the progress line.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32_error.h"

namespace platform {
namespace {

// The handles of the open temporary files, for the console's control handler; 0 marks a free
// slot. A file that finds no slot is still deleted when the process ends.
constexpr std::size_t kHeldSlots = 64;
std::atomic<std::intptr_t> gHeld[kHeldSlots] = {};
std::atomic<unsigned> gCounter{0};

void Hold(std::intptr_t handle) {
  for (std::atomic<std::intptr_t>& slot : gHeld) {
    std::intptr_t free = 0;
    if (slot.compare_exchange_strong(free, handle)) return;
  }
}

void Release(std::intptr_t handle) {
  for (std::atomic<std::intptr_t>& slot : gHeld) {
    std::intptr_t held = handle;
    if (slot.compare_exchange_strong(held, 0)) return;
  }
}

// The pid and the counter tell this run's names from those of every live process; the clock's
// part keeps a name from meeting one that a killed run may have left.
unsigned long ClockBits() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<unsigned long>(now.QuadPart ^ (now.QuadPart >> 32)) ^ GetTickCount();
}

// The columns of the progress line on the console, for the control handler to blank.
constexpr std::size_t kWidestBlank = 79;  // as wide as an 80-column console takes unwrapped
std::atomic<std::size_t> gShownColumns{0};

void BlankShownLine() {
  const std::size_t shown = gShownColumns.load();
  const std::size_t columns = shown < kWidestBlank ? shown : kWidestBlank;
  if (columns == 0) return;
  char blank[kWidestBlank + 2];
  blank[0] = '\r';
  std::memset(blank + 1, ' ', columns);
  blank[1 + columns] = '\r';
  DWORD written = 0;
  // Nothing is left to do where the console takes none of it.
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), blank, static_cast<DWORD>(columns + 2), &written,
            nullptr);
}

// Ctrl-C, Ctrl-Break and the console's close, logoff and shutdown: the files go first and the
// progress line is blanked, then the next handler (the system's) ends the process as it would
// have.
BOOL WINAPI CleanUpAndEnd(DWORD) {
  for (std::atomic<std::intptr_t>& slot : gHeld) {
    const std::intptr_t handle = slot.exchange(0);
    if (handle != 0) CloseHandle(reinterpret_cast<HANDLE>(handle));
  }
  BlankShownLine();
  return FALSE;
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
      Hold(file.handle);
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

std::optional<SystemError> ReadTemporaryPiece(const TemporaryFile& file, std::uint64_t offset,
                                              std::span<char> bytes, std::size_t& got) {
  InputFile input;
  input.handle = file.handle;
  return ReadInputPiece(input, offset, bytes, got);
}

void CloseTemporaryFile(TemporaryFile& file) {
  if (file.handle == -1) return;
  // Where the control handler has closed it already, the process is ending.
  Release(file.handle);
  CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

void CleanUpOnInterrupt() { SetConsoleCtrlHandler(CleanUpAndEnd, TRUE); }

void NoteShownLine(std::size_t columns) { gShownColumns.store(columns); }

}  // namespace platform
