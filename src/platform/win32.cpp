// The platform layer on Windows: the ANSI ("...A") Win32 calls, in the user's ANSI code page.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/win32_error.h"

namespace platform {
namespace {

bool gLeadBytes[256] = {};
char gThousandsSeparator[2] = "";  // the byte and its terminator
char gProgramPath[261];
std::size_t gProgramPathSize = 0;

std::optional<SystemError> WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr)) return LastError();
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

HANDLE StandardHandle(ConsoleStream stream) {
  return GetStdHandle(stream == ConsoleStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// Standard error carries the failure report, which the console shows in the OEM code page. It is
// converted through a buffer of fixed size, so that the report needs no memory; a piece never
// ends inside a double-byte character.
std::optional<SystemError> WriteConsoleBytes(ConsoleStream stream, std::string_view bytes) {
  if (stream == ConsoleStream::kOutput) return WriteAll(StandardHandle(stream), bytes);
  char piece[1024];
  while (!bytes.empty()) {
    std::size_t length = 0;
    while (length < bytes.size()) {
      const std::size_t step = IsLeadByte(bytes[length]) ? 2 : 1;
      if (length + step > sizeof piece) break;
      length += step;
    }
    length = length < bytes.size() ? length : bytes.size();
    std::memcpy(piece, bytes.data(), length);
    CharToOemBuffA(piece, piece, static_cast<DWORD>(length));
    if (auto error = WriteAll(StandardHandle(stream), std::string_view(piece, length)))
      return error;
    bytes.remove_prefix(length);
  }
  return std::nullopt;
}

// Names that the system takes for a device (NUL, CON, COM1, a pipe) expand into its device space.
bool NamesDevice(std::string_view name) {
  const std::string full = FullPath(name);
  return full.rfind("\\\\.\\", 0) == 0;
}

}  // namespace

SystemError CorruptDataError() { return WindowsError(ERROR_FILE_CORRUPT); }

std::string SystemErrorText(const SystemError& error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.number), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result;
  if (length > 0 && text != nullptr) result.assign(text, length);
  if (text != nullptr) LocalFree(text);
  return result;
}

void StartUp() {
  const DWORD length = GetModuleFileNameA(nullptr, gProgramPath, sizeof gProgramPath);
  if (length > 0 && length < sizeof gProgramPath) gProgramPathSize = length;
  CPINFO info;
  if (GetCPInfo(CP_ACP, &info)) {
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) gLeadBytes[b] = true;
    }
  }
  // The setting is read into two bytes; a longer one fails to fit and a comma stands in for it.
  char separator[2];
  if (GetLocaleInfoA(GetThreadLocale(), LOCALE_STHOUSAND, separator, sizeof separator) == 0) {
    gThousandsSeparator[0] = ',';
  } else {
    gThousandsSeparator[0] = separator[0];
  }
  CleanUpOnInterrupt();
}

std::size_t AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  std::size_t count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

std::vector<std::string> ProgramArguments(int, char**) {
  return SplitCommandLine(GetCommandLineA(), IsLeadByte);
}

std::string_view ProgramPath() { return std::string_view(gProgramPath, gProgramPathSize); }

std::string_view ExecutableSuffix() { return ".exe"; }

// On Windows "/?" and its kin are the custom, and those are the program's own.
std::span<const CustomarySwitch> CustomarySwitches() { return {}; }

bool IsNameDelimiter(char byte) { return byte == '\\' || byte == ':'; }

bool IsLeadByte(char byte) { return gLeadBytes[static_cast<unsigned char>(byte)]; }

std::string LowerCaseText(std::string_view text) {
  std::string lowered(text);
  if (!lowered.empty()) CharLowerBuffA(lowered.data(), static_cast<DWORD>(lowered.size()));
  return lowered;
}

std::string FoldFileNameCase(std::string_view name) { return LowerCaseText(name); }

std::string FullPath(std::string_view name) {
  const std::string terminated(name);
  char full[260];
  const DWORD length = GetFullPathNameA(terminated.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return {};
  return std::string(full, length);
}

namespace {

// Last-write time as a local stamp; none outside the years 1980 to 2107, which the DOS date holds.
// Some FileTimeToDosDateTime implementations wrap a later year instead of failing, so the range
// is checked first.
std::optional<LocalStamp> StampOf(const FILETIME& lastWrite) {
  FILETIME local;
  SYSTEMTIME fields;
  WORD date = 0;
  WORD time = 0;
  if (!FileTimeToLocalFileTime(&lastWrite, &local) || !FileTimeToSystemTime(&local, &fields) ||
      fields.wYear < 1980 || fields.wYear > 2107 || !FileTimeToDosDateTime(&local, &date, &time)) {
    return std::nullopt;
  }
  return LocalStamp{1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F,
                    time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
}

}  // namespace

std::optional<DirectoryEntry> FindFirstEntry(std::string_view name) {
  const std::string terminated(name);
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(terminated.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  DirectoryEntry entry;
  entry.isRegularFile =
      (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
      !NamesDevice(name);
  entry.lastWrite = StampOf(found.ftLastWriteTime);
  return entry;
}

namespace {

std::optional<FileVersion> VersionOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
  const FILETIME& written = information.ftLastWriteTime;
  FileVersion version;
  version.size =
      (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  version.modified = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  FILE_BASIC_INFO basic;
  version.statusChanged = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)
                              ? static_cast<std::int64_t>(basic.ChangeTime.QuadPart)
                              : version.modified;
  return version;
}

// The volume and the file index name a file whatever path or link leads to it.
std::optional<FileIdentity> IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOf(std::string_view name) {
  const std::string terminated(name);
  const HANDLE file =
      CreateFileA(terminated.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = IdentityOfHandle(file);
  CloseHandle(file);
  return identity;
}

}  // namespace

bool AreSameExistingFile(std::string_view a, std::string_view b) {
  const auto first = IdentityOf(a);
  const auto second = IdentityOf(b);
  return first && second && *first == *second;
}

std::optional<std::uint64_t> FindFileSize(std::string_view name) {
  const std::string terminated(name);
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(terminated.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  // Directories and volume labels are passed over; any other entry counts, whatever its attributes.
  constexpr DWORD kPassedOver = FILE_ATTRIBUTE_DIRECTORY | 0x8;  // 0x8: volume label
  std::optional<std::uint64_t> size;
  do {
    if ((found.dwFileAttributes & kPassedOver) == 0) {
      size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      break;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return size;
}

std::string_view ThousandsSeparator() { return gThousandsSeparator; }

// Large pages on Windows need a privilege that users do not hold; the hint does nothing.
void AskForLargePages(void*, std::size_t) {}

std::optional<SystemError> OpenInputFile(std::string_view name, InputFile& file) {
  const std::string terminated(name);
  // Overlapped, so that reads at their own offsets run at once; on a handle without it the
  // system takes them one after another.
  const HANDLE handle =
      CreateFileA(terminated.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  LARGE_INTEGER size;
  std::optional<SystemError> error;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    error = WindowsError(ERROR_INVALID_FUNCTION);
  } else if (!GetFileSizeEx(handle, &size)) {
    error = LastError();
  }
  if (error) {
    CloseHandle(handle);
    return error;
  }
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  file.size = static_cast<std::uint64_t>(size.QuadPart);
  file.identity = IdentityOfHandle(handle).value_or(FileIdentity{});
  file.version = VersionOfHandle(handle).value_or(FileVersion{file.size, 0, 0});
  FILETIME lastWrite;
  file.lastWrite = GetFileTime(handle, nullptr, nullptr, &lastWrite) ? StampOf(lastWrite)
                                                                     : std::optional<LocalStamp>();
  return std::nullopt;
}

std::optional<SystemError> ReadInputPiece(const InputFile& file, std::uint64_t offset,
                                          std::span<char> bytes, std::size_t& got) {
  got = 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(file.handle);
  // An event of the read's own: the handle itself signals the end of any read on it.
  const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) return LastError();
  std::optional<SystemError> error;
  // ReadFile takes at most 4 GiB a call; the end of the file shows as ERROR_HANDLE_EOF.
  while (got < bytes.size()) {
    const std::size_t left = bytes.size() - got;
    const DWORD piece = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    const std::uint64_t at = offset + got;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    position.hEvent = done;
    DWORD arrived = 0;
    // Done at once or pending, the count comes from the same place.
    BOOL read = ReadFile(handle, bytes.data() + got, piece, nullptr, &position);
    if (read || GetLastError() == ERROR_IO_PENDING) {
      read = GetOverlappedResult(handle, &position, &arrived, TRUE);
    }
    if (!read) {
      if (GetLastError() != ERROR_HANDLE_EOF) error = LastError();
      break;
    }
    if (arrived == 0) break;
    got += arrived;
  }
  CloseHandle(done);
  return error;
}

// The Windows cache keeps what it likes; a file read once in sequence leaves it soon anyway.
void ForgetInputPiece(const InputFile&, std::uint64_t, std::uint64_t) {}

void CloseInputFile(InputFile& file) {
  if (file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

std::optional<SystemError> ReadInputVersion(const InputFile& file, FileVersion& version) {
  const std::optional<FileVersion> now = VersionOfHandle(reinterpret_cast<HANDLE>(file.handle));
  if (!now) return LastError();
  version = *now;
  return std::nullopt;
}

std::optional<SystemError> OpenOutputFile(std::string_view name, OutputFile& file) {
  const std::string terminated(name);
  // The sharing mode is what keeps another run from emptying the file while this one writes it.
  const HANDLE handle = CreateFileA(terminated.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  // Only a file that existed before can be one of the inputs.
  file.existed = GetLastError() == ERROR_ALREADY_EXISTS;
  file.identity = IdentityOfHandle(handle).value_or(FileIdentity{});
  file.isRegular = GetFileType(handle) == FILE_TYPE_DISK;
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  return std::nullopt;
}

std::optional<SystemError> EmptyOutputFile(OutputFile& file) {
  if (file.isRegular && !SetEndOfFile(reinterpret_cast<HANDLE>(file.handle))) return LastError();
  return std::nullopt;
}

std::optional<SystemError> AwaitOutputEmptied(OutputFile&) { return std::nullopt; }

std::optional<SystemError> WriteOutputFile(OutputFile& file, std::string_view bytes) {
  return WriteAll(reinterpret_cast<HANDLE>(file.handle), bytes);
}

namespace {

// WriteFileGather takes whole pages of a file opened without the system's cache alone, so the
// pieces are joined here: they leave in writes as large as the POSIX layer's gathered ones, not
// in one a piece (a merge's pieces are 64 KiB). The memory is the file's own, since threads write
// different files at once; where none can be had, each piece goes out alone.
constexpr std::size_t kGatheredBytes = std::size_t{1} << 20;

std::optional<SystemError> WritePiecesAlone(OutputFile& file,
                                            std::span<const std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    if (auto error = WriteOutputFile(file, piece)) return error;
  }
  return std::nullopt;
}

}  // namespace

// The Windows layer keeps of an output file the memory where it joins the pieces of one
// WriteOutputPieces, taken at the first and given back at the close.
struct OutputFileState {
  char gathered[kGatheredBytes];
};

void OutputFileStateDeleter::operator()(OutputFileState* state) const {
  VirtualFree(state, 0, MEM_RELEASE);
}

std::optional<SystemError> WriteOutputPieces(OutputFile& file,
                                             std::span<const std::string_view> pieces) {
  if (file.state == nullptr) {
    file.state.reset(static_cast<OutputFileState*>(
        VirtualAlloc(nullptr, sizeof(OutputFileState), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
  }
  if (file.state == nullptr) return WritePiecesAlone(file, pieces);
  char* const gathered = file.state->gathered;
  std::size_t used = 0;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      const std::size_t taken = std::min(piece.size(), kGatheredBytes - used);
      std::memcpy(gathered + used, piece.data(), taken);
      used += taken;
      piece.remove_prefix(taken);
      if (used < kGatheredBytes) continue;
      if (auto error = WriteOutputFile(file, std::string_view(gathered, used))) return error;
      used = 0;
    }
  }
  if (used == 0) return std::nullopt;
  return WriteOutputFile(file, std::string_view(gathered, used));
}

// Windows allocates a file's blocks as it writes them.
void ExpectOutputBytes(OutputFile&, std::uint64_t) {}

std::optional<SystemError> CloseOutputFile(OutputFile& file) {
  file.state.reset();
  const HANDLE handle = reinterpret_cast<HANDLE>(file.handle);
  file.handle = -1;
  if (!CloseHandle(handle)) return LastError();
  return std::nullopt;
}

std::optional<SystemError> WriteFixedText(ConsoleStream stream, std::string_view text) {
  return WriteConsoleBytes(stream, text);
}

std::optional<SystemError> WritePassedText(ConsoleStream stream, std::string_view bytes) {
  return WriteConsoleBytes(stream, bytes);
}

// Only a console has a console mode; a file, a pipe and the NUL device have none.
// The console and every file take the program's code page as it is.
void WriteInLocaleEncoding(ConsoleStream) {}

bool IsTerminal(ConsoleStream stream) {
  DWORD mode = 0;
  return GetConsoleMode(StandardHandle(stream), &mode) != 0;
}

// The console wraps a line at the width of its buffer, as soon as the last column is written to.
// Asked at every redraw, ten times a second at most, so that a resized window counts at once. A
// console that a terminal shows (under Wine) echoes Ctrl-C as "^C" after the line: those two
// columns are left free as well, so that the echo never wraps and the blanking covers it.
std::size_t RedrawnLineColumns() {
  constexpr std::size_t kEchoColumns = 2;
  CONSOLE_SCREEN_BUFFER_INFO screen;
  const std::size_t width =
      GetConsoleScreenBufferInfo(StandardHandle(ConsoleStream::kError), &screen) &&
              screen.dwSize.X > 0
          ? static_cast<std::size_t>(screen.dwSize.X)
          : 80;
  return width > 1 + kEchoColumns ? width - 1 - kEchoColumns : 0;
}

}  // namespace platform
