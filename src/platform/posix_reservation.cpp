#include "platform/posix_reservation.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

// The blocks of a result file are asked for this many bytes ahead of its writes at least, or as far
// as the bytes sure to come where that is less.
constexpr std::uint64_t kReserveStep = std::uint64_t{4} << 20;

// A request is made only where the disk keeps room after it for a step of four files more: the
// other result files, the run's temporary files and other programs find the disk as they would
// without it.
constexpr std::uint64_t kRoomKept = 4 * kReserveStep;

// Each result file with blocks asked for has a slot, which whoever touches the file's size holds
// in turn: its writer for each write, the one giving back for a truncation. Otherwise a
// truncation to the size found a moment before would cut a write that came in between.
constexpr int kIdle = 0;
constexpr int kEnded = -1;  // a signal ends the process: nothing is written any more

struct Slot {
  std::atomic<int> fd{-1};         // changed only by the slot's holder
  std::atomic<int> holder{kIdle};  // the holder's thread id
};
static_assert(std::atomic<int>::is_always_lock_free);

// Five result files are open at once at most.
std::array<Slot, 8> gSlots;
std::atomic<bool> gReserving{
    true};                       // cleared for good once a request failed or the disk neared full
std::atomic<bool> gHeld{false};  // a request was made, which may have left blocks held
std::mutex gGivingBack;

int ThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

int ThisThread() {
  thread_local const int id = ThreadId();
  return id;
}

// A writer that finds the process ending waits for the signal to end it.
[[noreturn]] void AwaitTheEnd() {
  for (;;) pause();
}

// Takes the slot's turn; false where the slot has gone to another file meanwhile.
bool TakeTurn(Slot& slot, int fd) {
  const int self = ThisThread();
  int expected = kIdle;
  while (!slot.holder.compare_exchange_weak(expected, self, std::memory_order_acquire)) {
    if (expected == kEnded) AwaitTheEnd();
    expected = kIdle;
    sched_yield();
  }
  if (fd < 0 || slot.fd.load(std::memory_order_relaxed) == fd) return true;
  slot.holder.store(kIdle, std::memory_order_release);
  return false;
}

void EndTurn(Slot& slot) { slot.holder.store(kIdle, std::memory_order_release); }

// Takes a free slot for the file, its turn held; -1 where none is left.
int TakeFreeSlot(int fd) {
  for (std::size_t i = 0; i < gSlots.size(); ++i) {
    if (gSlots[i].fd.load(std::memory_order_relaxed) >= 0) continue;
    TakeTurn(gSlots[i], -1);
    if (gSlots[i].fd.load(std::memory_order_relaxed) < 0) {
      gSlots[i].fd.store(fd, std::memory_order_relaxed);
      return static_cast<int>(i);
    }
    EndTurn(gSlots[i]);
  }
  return -1;
}

// Truncating a file at its own size keeps every byte it holds and frees the blocks past them
// (ext4 does so at the same size as well). Async-signal-safe.
void GiveBackPastEnd(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0) (void)ftruncate(fd, status.st_size);
}

// True where the disk's room is short of the step and what is kept besides; a disk that tells
// nothing is taken to have room.
bool NearFull(int fd, std::uint64_t step) {
  struct statvfs disk;
  if (fstatvfs(fd, &disk) != 0) return false;
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < step + kRoomKept;
}

// Asks for the blocks of the next bytes; true where every file must give back instead.
bool ReserveNextBytes(OutputFile& file, std::size_t bytes) {
#ifdef __linux__
  if (file.state->written + bytes <= file.state->reserved ||
      !gReserving.load(std::memory_order_relaxed)) {
    return false;
  }
  const int fd = static_cast<int>(file.handle);
  const std::uint64_t ahead = file.state->sure > file.state->written
                                  ? std::min(kReserveStep, file.state->sure - file.state->written)
                                  : 0;
  const std::uint64_t step = std::max<std::uint64_t>(bytes, ahead);
  if (NearFull(fd, step)) return gReserving.exchange(false);
  gHeld.store(true, std::memory_order_relaxed);
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(file.state->written),
                static_cast<off_t>(step)) != 0) {
    // A file system that takes no requests is asked no more; one that had no room may keep
    // what it got (ext4), which goes back with the rest.
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
      file.state->reserves = false;
      return false;
    }
    return gReserving.exchange(false);
  }
  file.state->reserved = file.state->written + step;
#else
  (void)file;
  (void)bytes;
#endif
  return false;
}

}  // namespace

bool BeginReservedWrite(OutputFile& file, std::size_t bytes) {
  if (!file.isRegular) return false;
  const int fd = static_cast<int>(file.handle);
  if (file.state->slot < 0) {
    if (!file.state->reserves || !gReserving.load(std::memory_order_relaxed)) return false;
    file.state->slot = TakeFreeSlot(fd);
    if (file.state->slot < 0) {
      file.state->reserves = false;
      return false;
    }
  } else {
    TakeTurn(gSlots[static_cast<std::size_t>(file.state->slot)], fd);
  }
  return file.state->reserves && ReserveNextBytes(file, bytes);
}

void EndReservedWrite(const OutputFile& file) {
  if (file.state->slot >= 0) EndTurn(gSlots[static_cast<std::size_t>(file.state->slot)]);
}

bool GiveBackEverywhere() {
  gReserving.store(false, std::memory_order_relaxed);
  const std::lock_guard<std::mutex> givingBack(gGivingBack);
  for (Slot& slot : gSlots) {
    const int fd = slot.fd.load(std::memory_order_relaxed);
    if (fd < 0 || !TakeTurn(slot, fd)) continue;
    GiveBackPastEnd(fd);
    EndTurn(slot);
  }
  return gHeld.load(std::memory_order_relaxed);
}

bool IsOutOfRoom(const SystemError& error) {
  return error.number == ENOSPC || error.number == EDQUOT;
}

void StopReserving(OutputFile& file) {
  if (file.state == nullptr || file.state->slot < 0) return;
  Slot& slot = gSlots[static_cast<std::size_t>(file.state->slot)];
  TakeTurn(slot, -1);
  GiveBackPastEnd(static_cast<int>(file.handle));
  slot.fd.store(-1, std::memory_order_relaxed);
  EndTurn(slot);
  file.state->slot = -1;
}

void GiveBackAtSignal() {
  // A write on another thread ends in a moment; one that does not (a disk that no longer
  // answers) leaves its file's blocks held after a second.
  constexpr int kLongestWait = 1000;
  constexpr timespec kPause{0, 1000000};
  const int self = ThreadId();
  for (Slot& slot : gSlots) {
    bool ours = false;
    for (int waited = 0; !ours && waited < kLongestWait; ++waited) {
      int expected = kIdle;
      // This thread, stopped inside a turn of its own, writes no more either; a slot ended
      // already belongs to another signal's handler.
      ours = slot.holder.compare_exchange_strong(expected, kEnded, std::memory_order_acquire) ||
             expected == self || expected == kEnded;
      if (!ours) nanosleep(&kPause, nullptr);
    }
    const int fd = slot.fd.load(std::memory_order_relaxed);
    if (ours && fd >= 0) GiveBackPastEnd(fd);
  }
}

}  // namespace platform
