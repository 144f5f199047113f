// The run's temporary files on POSIX systems: made without a name where the system allows it,
// else unlinked the moment they are made, so that nothing stays behind however the process ends.
// The handler of Ctrl-C, SIGTERM and SIGHUP that removes a name left also gives back the blocks
// held past the end of each result file and blanks the progress line.
#include "platform/posix_temporary.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/posix_error.h"
#include "platform/posix_reservation.h"
#include "platform/shown_line.h"

namespace platform {
namespace {

// The one name that exists for an instant between a named file's creation and its unlinking. The
// signal handler reads it, so it lives in place and is published by the flag alone; the lock
// keeps two creators from sharing the slot.
char gPendingName[4096];
std::atomic<bool> gPendingNamed{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::mutex gNaming;
std::atomic<unsigned> gCounter{0};

const char* TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// The pid and the counter already tell this run's names from those of every live process; the
// random part keeps a name from being guessed ahead, and from meeting one left by a killed run.
unsigned long long RandomBits() {
  unsigned long long bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    bits = static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
           static_cast<unsigned long long>(now.tv_sec);
  }
  return bits;
}

// A terminal that takes none of it leaves nothing else to do.
void WriteToStandardError(const char* bytes, std::size_t size) {
  if (write(STDERR_FILENO, bytes, size) < 0) return;
}

void BlankShownLine() {
  char blank[kInterruptBlankRoom];
  const std::size_t size = FormInterruptBlank(blank);
  if (size > 0) WriteToStandardError(blank, size);
}

extern "C" void CleanUpAndEnd(int signal) {
  const int saved = errno;
  if (gPendingNamed.load(std::memory_order_acquire)) unlink(gPendingName);
  GiveBackAtSignal();
  BlankShownLine();
  errno = saved;
  // SA_RESETHAND has put the default action back: raised again, the signal ends the process as it
  // would have, with the status that tells so, once this handler returns.
  raise(signal);
}

}  // namespace

std::optional<SystemError> CreateUnnamedTemporaryFile(TemporaryFile& file, bool& unsupported) {
  unsupported = false;
#ifdef O_TMPFILE
  const int fd = open(TemporaryFolder(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    file.handle = fd;
    return std::nullopt;
  }
  // A kernel that does not know the flag opens the folder itself, and fails as for a folder.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    unsupported = true;
    return std::nullopt;
  }
  return CreationError(errno);
#else
  (void)file;
  unsupported = true;
  return std::nullopt;
#endif
}

std::optional<SystemError> CreateNamedTemporaryFile(TemporaryFile& file) {
  const char* const folder = TemporaryFolder();
  const std::lock_guard<std::mutex> naming(gNaming);
  int number = EEXIST;
  for (int attempt = 0; attempt < 8 && number == EEXIST; ++attempt) {
    const int length =
        std::snprintf(gPendingName, sizeof gPendingName, "%s/linemate-%ld-%u-%016llx", folder,
                      static_cast<long>(getpid()), gCounter++, RandomBits());
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof gPendingName) {
      return CreationError(ENAMETOOLONG);
    }
    // Published before the file exists, so that no instant of its name goes unguarded.
    gPendingNamed.store(true, std::memory_order_release);
    const int fd = open(gPendingName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    number = fd < 0 ? errno : 0;
    if (fd >= 0 && unlink(gPendingName) != 0) {
      number = errno;
      close(fd);
    } else if (fd >= 0) {
      file.handle = fd;
    }
    gPendingNamed.store(false, std::memory_order_release);
  }
  if (number != 0) return CreationError(number);
  return std::nullopt;
}

std::optional<SystemError> CreateTemporaryFile(TemporaryFile& file) {
  bool unsupported = false;
  if (auto error = CreateUnnamedTemporaryFile(file, unsupported)) return error;
  if (!unsupported) return std::nullopt;
  return CreateNamedTemporaryFile(file);
}

std::optional<SystemError> WriteTemporaryPiece(const TemporaryFile& file, std::uint64_t offset,
                                               std::string_view bytes) {
  std::uint64_t at = offset;
  // One call may take less than it is given (Linux stops near 2 GiB, a full disk part way).
  while (!bytes.empty()) {
    const ssize_t written =
        pwrite(static_cast<int>(file.handle), bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return PosixError(errno);
    if (written == 0) return PosixError(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += static_cast<std::uint64_t>(written);
  }
  return std::nullopt;
}

void CloseTemporaryFile(TemporaryFile& file) {
  if (file.handle >= 0) close(static_cast<int>(file.handle));
  file.handle = -1;
}

void CleanUpOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    // A signal that the program was started to ignore (nohup, a background job) stays ignored.
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = CleanUpAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace platform
