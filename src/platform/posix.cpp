// The platform layer on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <langinfo.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/platform.h"
#include "platform/posix_emptying.h"
#include "platform/posix_encoding.h"
#include "platform/posix_error.h"
#include "platform/posix_reservation.h"

namespace platform {
namespace {

long gUtcOffset = 0;              // seconds east of UTC in force at start-up
std::string gThousandsSeparator;  // a few bytes at most, which a string holds without the heap
char gProgramPath[4096];
std::size_t gProgramPathSize = 0;

// A pipe, socket or device has no size to read and may block or have effects when opened.
bool IsRegularFile(const struct stat& status) { return S_ISREG(status.st_mode); }

// Opens without waiting for the other end of a pipe; a lease that another program holds on a
// regular file is still waited for, as any open waits for it.
int OpenWithoutWaitingForPipes(const std::string& path, int flags, mode_t mode = 0) {
  int fd = open(path.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0 && errno == EWOULDBLOCK) fd = open(path.c_str(), flags, mode);
  const int status = fd < 0 ? 0 : fcntl(fd, F_GETFL);
  if (fd >= 0 && (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)) {
    const int number = errno;
    close(fd);
    errno = number;
    return -1;
  }
  return fd;
}

// A closed standard stream would hand its number to the next file opened, and console writes would
// land in a result file. Holding the number with a read-only /dev/null makes those writes fail.
void ReserveStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int held = open("/dev/null", O_RDONLY);
      if (held != fd && held >= 0) close(held);
    }
  }
}

// Writes all the bytes; what the system took is gone from them where it fails part way.
std::optional<SystemError> WriteAllOf(int fd, std::string_view& bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return PosixError(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

std::optional<SystemError> WriteAll(int fd, std::string_view bytes) {
  return WriteAllOf(fd, bytes);
}

// The pieces that one gathered write takes at most.
constexpr std::size_t kGathered = 64;

// Writes the pieces from the byte done on, as one write of all their bytes would, in one call
// where the system takes them all; done counts what it took, where it fails part way too.
std::optional<SystemError> WriteGathered(int fd, std::span<const std::string_view> pieces,
                                         std::size_t& done) {
  if (done == 0) {
    iovec vectors[kGathered];
    const std::size_t count = std::min(pieces.size(), kGathered);
    for (std::size_t i = 0; i < count; ++i) {
      vectors[i] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
    }
    const ssize_t written = writev(fd, vectors, static_cast<int>(count));
    if (written < 0 && errno != EINTR) return PosixError(errno);
    done = written < 0 ? 0 : static_cast<std::size_t>(written);
  }
  // What a short write left goes out piece by piece.
  std::size_t skip = done;
  for (const std::string_view piece : pieces) {
    const std::size_t skipped = std::min(skip, piece.size());
    skip -= skipped;
    std::string_view left = piece.substr(skipped);
    const std::size_t before = left.size();
    auto error = WriteAllOf(fd, left);
    done += before - left.size();
    if (error) return error;
  }
  return std::nullopt;
}

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

FileVersion VersionOf(const struct stat& status) {
  constexpr std::int64_t kBillion = 1000000000;
  return {static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * kBillion + status.st_mtim.tv_nsec,
          static_cast<std::int64_t>(status.st_ctim.tv_sec) * kBillion + status.st_ctim.tv_nsec};
}

bool IsInSystemTree(std::string_view path) {
  for (const std::string_view tree : {"/dev", "/proc", "/sys"}) {
    if (path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/')) {
      return true;
    }
  }
  return false;
}

// The system's own trees hold devices, processes and kernel settings, never text to compare, and
// results beside such a name would land among them (as root, /dev/stdin.duplicate). A name counts
// as in one where its folder is, or where any link on its way leads into one: /dev/stdin, but
// also /dev/fd/3 and /proc/self/fd/0, whose links end at the file that the descriptor holds.
bool LeadsIntoSystemTree(const std::string& path) {
  std::string current = path;
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int link = 0; link <= 40; ++link) {
    const std::size_t slash = current.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : current.substr(0, slash);
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return false;
    if (IsInSystemTree(resolved)) return true;
    std::string entry(resolved);
    if (entry != "/") entry += '/';
    entry += slash == std::string::npos ? current : current.substr(slash + 1);
    char target[PATH_MAX];
    const ssize_t length = readlink(entry.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) == sizeof target) return false;
    const std::string_view followed(target, static_cast<std::size_t>(length));
    current = followed.starts_with('/') ? std::string(followed)
                                        : std::string(resolved) + "/" + std::string(followed);
  }
  return false;
}

std::optional<LocalStamp> ToLocalStamp(std::time_t lastWrite) {
  // The offset in force at start-up, not the one at lastWrite: a stamp from the other side of a
  // change to or from summer time shows an hour off, as FileTimeToLocalFileTime shows it on
  // Windows, so that both programs print the same summary for the same file.
  const std::time_t local = lastWrite + gUtcOffset;
  std::tm fields{};
  if (gmtime_r(&local, &fields) == nullptr) return std::nullopt;
  const int year = fields.tm_year + 1900;
  if (year < 1980 || year > 2107) return std::nullopt;
  return LocalStamp{year,           fields.tm_mon + 1, fields.tm_mday,
                    fields.tm_hour, fields.tm_min,     fields.tm_sec / 2 * 2};
}

// Calls visit with the path of each directory entry that matches name, in directory order, until
// it returns true. A last component with '*' or '?' is a pattern, as in a Windows directory search;
// any other name is visited as it stands.
template <typename Visit>
void VisitMatches(std::string_view name, Visit visit) {
  const std::string path(name);
  const std::size_t slash = path.rfind('/');
  const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.find_first_of("*?") == std::string::npos) {
    visit(path);
    return;
  }
  const std::string directory =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    if (fnmatch(pattern.c_str(), entry->d_name, 0) == 0 && visit(directory + "/" + entry->d_name)) {
      break;
    }
  }
  closedir(listing);
}

}  // namespace

SystemError CorruptDataError() { return PosixError(EIO); }

std::string SystemErrorText(const SystemError& error) {
  return SystemTextInShiftJis(static_cast<int>(error.number));
}

void StartUp() {
  ReserveStandardStreams();
  const ssize_t length = readlink("/proc/self/exe", gProgramPath, sizeof gProgramPath);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof gProgramPath) {
    gProgramPathSize = static_cast<std::size_t>(length);
  }
  // A reader that went away, or a file-size limit reached, must show as a failed write with its
  // report, not end the process silently.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  CleanUpOnInterrupt();
#ifdef __GLIBC__
  // Large arrays (a piece's text and entries, a sort's scratch) come and go piece by piece: each is
  // mapped on its own and given back whole when freed. The allocator would otherwise keep such
  // blocks in its heap after the first, where they leave holes that the memory budget never sees.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Each thread that allocates would get an arena of its own, which reserves 64 MiB of address
  // space at once: under an address-space limit that is room the memory plan cannot see. There
  // the threads share one.
  rlimit addressSpace{};
  if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
    mallopt(M_ARENA_MAX, 1);
  }
#endif
  std::setlocale(LC_ALL, "");
  const char* const codeset = nl_langinfo(CODESET);
  SetUpEncodings(codeset);
  gThousandsSeparator = SeparatorForStream(1, nl_langinfo(THOUSEP));
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  if (localtime_r(&now, &fields) != nullptr) gUtcOffset = fields.tm_gmtoff;
}

namespace {

// The processors that a cgroup's CPU quota amounts to, rounded up; none where no quota is set.
// cgroup v2 names quota and period in cpu.max, v1 in two files of its own.
std::size_t CgroupProcessors() {
  long long quota = -1;
  long long period = 0;
  if (std::FILE* file = std::fopen("/sys/fs/cgroup/cpu.max", "r")) {
    char first[32] = "";
    if (std::fscanf(file, "%31s %lld", first, &period) == 2 && std::strcmp(first, "max") != 0) {
      quota = std::atoll(first);
    }
    std::fclose(file);
  } else if (std::FILE* quotaFile = std::fopen("/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "r")) {
    if (std::fscanf(quotaFile, "%lld", &quota) != 1) quota = -1;
    std::fclose(quotaFile);
    if (std::FILE* periodFile = std::fopen("/sys/fs/cgroup/cpu/cpu.cfs_period_us", "r")) {
      if (std::fscanf(periodFile, "%lld", &period) != 1) period = 0;
      std::fclose(periodFile);
    }
  }
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<std::size_t>((quota + period - 1) / period);
}

}  // namespace

std::size_t AvailableProcessors() {
  std::size_t count = 1;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    count = static_cast<std::size_t>(CPU_COUNT(&set));
  } else {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    count = online > 0 ? static_cast<std::size_t>(online) : 1;
  }
  const std::size_t quota = CgroupProcessors();
  if (quota > 0 && quota < count) count = quota;
  return count < 1 ? 1 : count;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '\0') arguments.emplace_back(argv[i]);
  }
  return arguments;
}

std::string_view ProgramPath() { return std::string_view(gProgramPath, gProgramPathSize); }

std::string_view ExecutableSuffix() { return ""; }

// A Linux user tries the GNU words first; a file of such a name is still reached as ./--help.
std::span<const CustomarySwitch> CustomarySwitches() {
  static constexpr CustomarySwitch kSwitches[] = {
      {"--help", SwitchRequest::kLongHelp},
      {"-h", SwitchRequest::kLongHelp},
      {"--version", SwitchRequest::kVersion},
      {"-V", SwitchRequest::kVersion},
  };
  return kSwitches;
}

bool IsNameDelimiter(char byte) { return byte == '/'; }

bool IsLeadByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return CodesetIsShiftJis() &&
         ((value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC));
}

std::string LowerCaseText(std::string_view text) {
  std::string lowered(text);
  for (std::size_t i = 0; i < lowered.size(); ++i) {
    if (IsLeadByte(lowered[i])) {
      ++i;  // the second byte of a double-byte character is no letter
    } else if (lowered[i] >= 'A' && lowered[i] <= 'Z') {
      lowered[i] = static_cast<char>(lowered[i] - 'A' + 'a');
    }
  }
  return lowered;
}

std::string FoldFileNameCase(std::string_view name) { return std::string(name); }

std::string FullPath(std::string_view name) {
  if (name.empty()) return {};
  std::string joined;
  if (name.front() != '/') {
    // In place, not from the heap: the summary and a failure report ask for a full path when
    // memory is short, and a path that failed silently would print as an empty line.
    char directory[4096];
    if (getcwd(directory, sizeof directory) == nullptr) return {};
    joined = directory;
    joined += '/';
  }
  joined.append(name);
  // "." and ".." are resolved by the text alone, as the Windows expansion does; nothing is opened.
  std::vector<std::string_view> segments;
  std::string_view rest(joined);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string full;
  for (std::string_view segment : segments) {
    full += '/';
    full.append(segment);
  }
  return full.empty() ? std::string("/") : full;
}

std::optional<DirectoryEntry> FindFirstEntry(std::string_view name) {
  std::optional<DirectoryEntry> found;
  VisitMatches(name, [&found](const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
      found = DirectoryEntry{IsRegularFile(status) && !LeadsIntoSystemTree(path),
                             ToLocalStamp(status.st_mtime)};
    }
    return true;
  });
  return found;
}

bool AreSameExistingFile(std::string_view a, std::string_view b) {
  struct stat first, second;
  return stat(std::string(a).c_str(), &first) == 0 && stat(std::string(b).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::uint64_t> FindFileSize(std::string_view name) {
  std::optional<std::uint64_t> size;
  VisitMatches(name, [&size](const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !IsRegularFile(status)) return false;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
  });
  return size;
}

std::string_view ThousandsSeparator() { return gThousandsSeparator; }

// Faulting a fresh array in 4 KiB pages costs as much as filling it, and walking it in sorted
// order misses the address cache at every line; in 2 MiB pages both all but vanish.
void AskForLargePages(void* bytes, std::size_t size) {
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  const auto start = reinterpret_cast<std::uintptr_t>(bytes);
  const auto first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::optional<SystemError> OpenInputFile(std::string_view name, InputFile& file) {
  const std::string path(name);
  // A pipe that replaced the file after the argument tests is refused, not waited for.
  const int fd = OpenWithoutWaitingForPipes(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PosixError(errno);
  struct stat status;
  int number = 0;
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 || fstat(fd, &status) != 0) {
    number = errno;
  } else if (S_ISDIR(status.st_mode)) {
    number = EISDIR;
  } else if (!IsRegularFile(status)) {
    number = EINVAL;
  }
  if (number != 0) {
    close(fd);
    return PosixError(number);
  }
  file.handle = fd;
  file.size = static_cast<std::uint64_t>(status.st_size);
  file.identity = IdentityOf(status);
  file.version = VersionOf(status);
  file.lastWrite = ToLocalStamp(status.st_mtime);
  return std::nullopt;
}

std::optional<SystemError> ReadInputPiece(const InputFile& file, std::uint64_t offset,
                                          std::span<char> bytes, std::size_t& got) {
  got = 0;
  // One call may give less than asked for (Linux stops near 2 GiB); only none at all means the
  // file ends there.
  while (got < bytes.size()) {
    const ssize_t arrived = pread(static_cast<int>(file.handle), bytes.data() + got,
                                  bytes.size() - got, static_cast<off_t>(offset + got));
    if (arrived < 0 && errno == EINTR) continue;
    if (arrived < 0) return PosixError(errno);
    if (arrived == 0) break;
    got += static_cast<std::size_t>(arrived);
  }
  return std::nullopt;
}

void ForgetInputPiece(const InputFile& file, std::uint64_t offset, std::uint64_t size) {
  posix_fadvise(static_cast<int>(file.handle), static_cast<off_t>(offset), static_cast<off_t>(size),
                POSIX_FADV_DONTNEED);
}

void CloseInputFile(InputFile& file) {
  if (file.handle >= 0) close(static_cast<int>(file.handle));
  file.handle = -1;
}

std::optional<SystemError> ReadInputVersion(const InputFile& file, FileVersion& version) {
  struct stat status;
  if (fstat(static_cast<int>(file.handle), &status) != 0) return PosixError(errno);
  version = VersionOf(status);
  return std::nullopt;
}

void OutputFileStateDeleter::operator()(OutputFileState* state) const { delete state; }

std::optional<SystemError> OpenOutputFile(std::string_view name, OutputFile& file) {
  file.state.reset(new (std::nothrow) OutputFileState);
  if (file.state == nullptr) return PosixError(ENOMEM);
  const std::string path(name);
  // A pipe in place of a result file fails here when nobody reads it, instead of waiting.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC;
  int fd = OpenWithoutWaitingForPipes(path, kFlags | O_EXCL, 0666);
  // Only a file that existed before can be one of the inputs: a new one may even have the number
  // of an input removed meanwhile.
  const bool existed = fd < 0 && errno == EEXIST;
  if (existed) fd = OpenWithoutWaitingForPipes(path, kFlags, 0666);
  if (fd < 0) return CreationError(errno);
  // The lock is what keeps another run from emptying the file while this one writes it.
  struct stat status;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &status) != 0) {
    const int number = errno;
    close(fd);
    return PosixError(number);
  }
  file.handle = fd;
  file.existed = existed;
  file.identity = IdentityOf(status);
  file.isRegular = IsRegularFile(status);
  return std::nullopt;
}

// A file that this run created, or that holds nothing, is left alone: a truncation to nothing
// makes ext4 write out at the close what was written after it, which the program would then wait
// for where its blocks were not allocated ahead. The truncation runs on a thread of its own, side
// by side with the other files', until AwaitOutputEmptied (posix_emptying.h).
std::optional<SystemError> EmptyOutputFile(OutputFile& file) {
  if (!file.isRegular || !file.existed) return std::nullopt;
  const int fd = static_cast<int>(file.handle);
  struct stat status;
  if (fstat(fd, &status) != 0) return PosixError(errno);
  if (status.st_size == 0) return std::nullopt;
  return BeginEmptying(fd);
}

std::optional<SystemError> AwaitOutputEmptied(OutputFile& file) {
  return AwaitEmptying(static_cast<int>(file.handle));
}

std::optional<SystemError> WriteOutputFile(OutputFile& file, std::string_view bytes) {
  if (auto error = AwaitEmptying(static_cast<int>(file.handle))) return error;
  std::string_view left = bytes;
  if (auto error = WriteReserving(
          file, bytes.size(), [&] { return WriteAllOf(static_cast<int>(file.handle), left); })) {
    return error;
  }
  file.state->written += bytes.size();
  return std::nullopt;
}

std::optional<SystemError> WriteOutputPieces(OutputFile& file,
                                             std::span<const std::string_view> pieces) {
  const int fd = static_cast<int>(file.handle);
  if (auto error = AwaitEmptying(fd)) return error;
  while (!pieces.empty()) {
    const std::span<const std::string_view> group =
        pieces.first(std::min(pieces.size(), kGathered));
    std::size_t total = 0;
    for (const std::string_view piece : group) total += piece.size();
    std::size_t done = 0;
    if (auto error = WriteReserving(file, total, [&] { return WriteGathered(fd, group, done); })) {
      return error;
    }
    file.state->written += total;
    pieces = pieces.subspan(group.size());
  }
  return std::nullopt;
}

void ExpectOutputBytes(OutputFile& file, std::uint64_t bytes) {
  file.state->sure = file.state->written + bytes;
}

std::optional<SystemError> CloseOutputFile(OutputFile& file) {
  const int fd = static_cast<int>(file.handle);
  std::optional<SystemError> emptying = AwaitEmptying(fd);
  StopReserving(file);
  file.handle = -1;
  if (close(fd) != 0) return PosixError(errno);
  return emptying;
}

std::optional<SystemError> WriteFixedText(ConsoleStream stream, std::string_view text) {
  const int fd = stream == ConsoleStream::kOutput ? 1 : 2;
  if (!ConvertsForTerminal(fd)) return WriteAll(fd, text);
  char piece[kTerminalPieceRoom];
  while (!text.empty()) {
    const std::size_t produced = ConvertForTerminal(text, piece);
    if (auto error = WriteAll(fd, std::string_view(piece, produced))) return error;
  }
  return std::nullopt;
}

std::optional<SystemError> WritePassedText(ConsoleStream stream, std::string_view bytes) {
  return WriteAll(stream == ConsoleStream::kOutput ? 1 : 2, bytes);
}

void WriteInLocaleEncoding(ConsoleStream stream) {
  ConvertForLocaleAlways(stream == ConsoleStream::kOutput ? 1 : 2);
}

bool IsTerminal(ConsoleStream stream) {
  return isatty(stream == ConsoleStream::kOutput ? 1 : 2) == 1;
}

// Asked at every redraw, ten times a second at most: a window made narrower is met by the next
// line, with no SIGWINCH handler to break the workers' calls. The terminal echoes Ctrl-C as "^C"
// where the cursor stands, after the line: those two columns are left free as well, so that the
// echo never wraps and the interrupt's blanking covers all of it.
std::size_t RedrawnLineColumns() {
  constexpr std::size_t kEchoColumns = 2;
  winsize size{};
  const std::size_t width =
      ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  return width > 1 + kEchoColumns ? width - 1 - kEchoColumns : 0;
}

}  // namespace platform
