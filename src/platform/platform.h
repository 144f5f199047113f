// The services linemate needs from the operating system, in the program's own terms.
// platform/win32.cpp and platform/posix.cpp each define all of them; CMake picks one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ConsoleStream { kOutput, kError };

// What a failed system call meant, as far as the program's messages care.
enum class ErrorCondition {
  kMissingFile,
  kMissingDirectory,
  kTooManyOpenFiles,
  kAccessDenied,
  kOther
};

// Nothing of it is allocated: a failure met while memory is exhausted must still be reported.
struct SystemError {
  ErrorCondition condition = ErrorCondition::kOther;
  std::int64_t number = 0;  // the system's own error number
};

// The error that the system gives for data that is not what was written (EIO,
// ERROR_FILE_CORRUPT), for damage that the program finds by its own checks.
SystemError CorruptDataError();

// The system's text for the error, in the program's code page (Shift_JIS where it is Japanese):
// a text that the locale gives in another encoding is converted, or replaced by the English one
// where it cannot be.
std::string SystemErrorText(const SystemError& error);

// Reads the locale settings that the other functions depend on, and sets up what the console
// output needs, so that writing a failure report needs no memory. Called once at start-up.
void StartUp();

// The processors this process may run on: its affinity, and on Linux its cgroup's CPU quota.
std::size_t AvailableProcessors();

// The arguments after the program name, split by the program's command-line rules.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The full path of the running executable, as the system reports it; empty if it cannot. Found at
// start-up and held in place, so that a failure report can show it when memory is exhausted.
std::string_view ProgramPath();

// How the names of program files end: ".exe" on Windows, nothing where programs have no extension.
std::string_view ExecutableSuffix();

// What a switch word that is the custom on the system asks the program for.
enum class SwitchRequest { kLongHelp, kVersion };

struct CustomarySwitch {
  std::string_view word;  // matched as the whole argument, in exact case
  SwitchRequest request;
};

// The switch words that the system's users expect beyond the program's own ("/?" and the like);
// none where the program's own are the custom.
std::span<const CustomarySwitch> CustomarySwitches();

// True for the bytes that end a directory part of a path (and so stop a file-name scan).
bool IsNameDelimiter(char byte);

// True when the byte begins a double-byte character in the current code page.
bool IsLeadByte(char byte);

// Lower-cases text as the user's locale lowers letters (switch words, the program's name).
std::string LowerCaseText(std::string_view text);

// Lower-cases a file name where the file system ignores case; unchanged where it does not.
std::string FoldFileNameCase(std::string_view name);

// The absolute form of a name against the current directory; empty if the system gives none.
std::string FullPath(std::string_view name);

// Last-write time as local date and time, reduced to two-second steps.
struct LocalStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct DirectoryEntry {
  bool isRegularFile = false;  // not a directory, pipe, socket or device, nor in /dev, /proc, /sys
  std::optional<LocalStamp> lastWrite;  // empty when outside 1980-01-01 .. 2107-12-31
};

// The first directory entry that matches the name (wildcards allowed in the last component).
std::optional<DirectoryEntry> FindFirstEntry(std::string_view name);

// True when both names lead to one existing file, through links too.
bool AreSameExistingFile(std::string_view a, std::string_view b);

// The size of the first matching entry that is neither a directory nor a volume label.
std::optional<std::uint64_t> FindFileSize(std::string_view name);

// The locale's thousands separator as standard output carries it, read at start-up: one
// character, of one byte or several; empty for no grouping.
std::string_view ThousandsSeparator();

// What names a file whatever path or link leads to it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What tells one state of a file's content from a later one: its size and its time of last
// write, in the system's finest unit. The time of the last change of its status moves with
// every write as well, also one that set the last-write time back; but also with a change of its
// mode, owner, links or read time alone, which leave the content as it was.
struct FileVersion {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t statusChanged = 0;  // where the system keeps it; the last write where not
  bool operator==(const FileVersion&) const = default;
};

// An input file open for reading; others may read it while it is open, not write it.
struct InputFile {
  std::intptr_t handle = -1;
  std::uint64_t size = 0;               // as it was when opened
  FileIdentity identity;                // of the file opened
  FileVersion version;                  // as it was when opened
  std::optional<LocalStamp> lastWrite;  // as it was when opened; empty outside 1980-2107
};

// Opens an existing regular file for reading and takes its size and identity. A pipe, socket or
// device is refused without waiting for it, a directory as access denied.
std::optional<SystemError> OpenInputFile(std::string_view name, InputFile& file);
// Reads bytes.size() bytes from the offset into bytes, or fewer only where the file ends first;
// got is how many arrived. Several threads may read one file at once, each its own piece.
std::optional<SystemError> ReadInputPiece(const InputFile& file, std::uint64_t offset,
                                          std::span<char> bytes, std::size_t& got);
void CloseInputFile(InputFile& file);
// The open file's version now, to tell whether it changed since it was opened.
std::optional<SystemError> ReadInputVersion(const InputFile& file, FileVersion& version);

// The bytes of memory this process may still take: the available physical memory and, on Linux,
// the room left under the address-space limit and under the cgroup's memory limit; on Windows the
// room left under the job's limit. The least of them; where none can be read, a large number.
std::uint64_t UsableMemory();

// The memory that each thread started beside the first takes for its stack out of the room that
// UsableMemory gives, where a limit counts the stack whole: its size and guard under an
// address-space limit on Linux. 0 where no limit counts it (on Windows a stack takes memory only
// as it is used).
std::uint64_t ThreadStackCharge();

// A scratch file of the run's own in the system's temporary folder (TMPDIR or /tmp; the folder
// GetTempPathA gives). It is created exclusively, open to its owner alone, with a name that
// begins "linemate-", and removed on every path the program takes: it has no name left from
// just after it is made where the system allows that, and is gone once closed or once the
// process ends, by Ctrl-C or SIGTERM included.
struct TemporaryFile {
  std::intptr_t handle = -1;
};

std::optional<SystemError> CreateTemporaryFile(TemporaryFile& file);
// Writes all the bytes at the offset. Several threads may write one file at once, each its own
// stretch.
std::optional<SystemError> WriteTemporaryPiece(const TemporaryFile& file, std::uint64_t offset,
                                               std::string_view bytes);
// Reads bytes.size() bytes from the offset, or fewer only where the file ends first.
std::optional<SystemError> ReadTemporaryPiece(const TemporaryFile& file, std::uint64_t offset,
                                              std::span<char> bytes, std::size_t& got);
void CloseTemporaryFile(TemporaryFile& file);

// Makes Ctrl-C, SIGTERM and SIGHUP remove every temporary file, give back the blocks allocated
// past the end of each result file, and blank the line noted by NoteShownLine before the process
// ends as the signal would end it; on Windows, Ctrl-C, Ctrl-Break and the console's close, logoff
// and shutdown blank it and end the process with STATUS_CONTROL_C_EXIT, which takes the
// temporary files with it. Called at start-up.
void CleanUpOnInterrupt();

// The columns that the line redrawn in place on standard error (a terminal) takes now, 0 once it
// is erased: an interrupt blanks them.
void NoteShownLine(std::size_t columns);

// Forms in out the bytes that blank the first columns columns of the line the cursor stands on and
// leave the cursor at its start: a carriage return, the blanks and a carriage return, columns + 2
// bytes. Returns their number. Async-signal-safe.
std::size_t FormBlankLine(char* out, std::size_t columns);

// The columns that the line redrawn in place on standard error may take without the terminal
// wrapping it: the terminal's width (the console's on Windows) less one column, and less the two
// that an echo of Ctrl-C as "^C" takes after it; taken from a width of 80 where none can be read.
// Read anew at each call, so that a window made narrower counts from the next redraw on.
std::size_t RedrawnLineColumns();

// True when the stream goes to a terminal (a console window on Windows), not to a file or pipe.
bool IsTerminal(ConsoleStream stream);

// A hint that the bytes of the input from the offset on, already read, are not needed again: the
// system may drop them from its cache. An input too large for memory is read once, and its sorted
// runs, read again soon after, then keep their place in the cache. Nothing fails without it.
void ForgetInputPiece(const InputFile& file, std::uint64_t offset, std::uint64_t size);

// A hint for a large array that has not been touched yet: the system may back it with large
// pages, which makes its first touch and any access in scattered order cheaper. Nothing fails
// without it.
void AskForLargePages(void* bytes, std::size_t size);

// What a layer keeps of an open output file besides its handle, for itself alone: each layer
// defines it, makes it where it needs it and gives it back at the close.
struct OutputFileState;
struct OutputFileStateDeleter {
  void operator()(OutputFileState* state) const;
};

// A result file open for writing.
struct OutputFile {
  std::intptr_t handle = -1;
  bool existed = false;    // it was there before this run opened it
  bool isRegular = false;  // a file with content of its own, not a device or a pipe
  FileIdentity identity;   // of the file opened
  std::unique_ptr<OutputFileState, OutputFileStateDeleter> state;
};

// Opens the file for writing, creating it where it is missing, and holds it: others may read it
// while it is open, not write it. An existing file keeps its content; nothing blocks, a pipe
// without a reader included.
std::optional<SystemError> OpenOutputFile(std::string_view name, OutputFile& file);
// Empties an open file; one that is no regular file (a device, say) is left as it is. The
// emptying may go on after the call: AwaitOutputEmptied waits for it and gives its error, so that
// several files are emptied side by side.
std::optional<SystemError> EmptyOutputFile(OutputFile& file);
std::optional<SystemError> AwaitOutputEmptied(OutputFile& file);
std::optional<SystemError> WriteOutputFile(OutputFile& file, std::string_view bytes);
// Writes the pieces one after another, as one write of all their bytes would, in as few calls as
// the system allows.
std::optional<SystemError> WriteOutputPieces(OutputFile& file,
                                             std::span<const std::string_view> pieces);
std::optional<SystemError> CloseOutputFile(OutputFile& file);
// A hint that the next writes to the file hand over this many bytes at least: where the layer
// sets blocks aside ahead of the writes (Linux), it sets aside no more than these until the next
// hint, so that at the end nothing is left past the file's end for the close to give back, which
// on a disk mounted with discard waits for the disk. Nothing fails without it.
void ExpectOutputBytes(OutputFile& file, std::uint64_t bytes);

// One of the program's own texts (Shift_JIS bytes).
std::optional<SystemError> WriteFixedText(ConsoleStream stream, std::string_view text);
// Bytes taken from the command line or the system, written as they came.
std::optional<SystemError> WritePassedText(ConsoleStream stream, std::string_view bytes);

// From now on the program's own texts go to the stream in the encoding of the user's locale,
// into a file or a pipe as well as to a terminal, for the texts that answer the system's
// customary switch words: their readers (a pager, a manual generator) expect that encoding.
// Where the program's own texts are what the system's users expect already, nothing changes.
void WriteInLocaleEncoding(ConsoleStream stream);

}  // namespace platform
