/*
 * Truncates open files on detached threads and keeps each outcome in a fixed table, found by
 * descriptor. BeginEmptying claims a free entry and starts the thread; AwaitEmptying sleeps until
 * the outcome is in, frees the entry and returns the error. With no entry free, BeginEmptying
 * truncates in the calling thread and returns the error itself.
 */
#include "platform/posix_emptying.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

#include "platform/posix_error.h"

namespace platform {
namespace {

constexpr int kRunning = -1;  // the outcome of an emptying not done yet; otherwise its errno, or 0

struct Emptying {
  std::atomic<int> fd{-1};  // -1 where the entry is free
  std::atomic<int> outcome{0};
};

// Five result files are open at once at most.
std::array<Emptying, 8> gEmptyings;
std::atomic<int> gStarted{0};  // entries in use: writes look no further while there are none

int Truncate(int fd) { return ftruncate(fd, 0) == 0 ? 0 : errno; }

Emptying* EntryOf(int fd) {
  if (fd < 0 || gStarted.load(std::memory_order_acquire) == 0) return nullptr;
  for (Emptying& entry : gEmptyings) {
    if (entry.fd.load(std::memory_order_acquire) == fd) return &entry;
  }
  return nullptr;
}

}  // namespace

std::optional<SystemError> BeginEmptying(int fd) {
  for (Emptying& entry : gEmptyings) {
    int expected = -1;
    // The exchange claims the entry in one step, so two callers cannot take the same one.
    if (!entry.fd.compare_exchange_strong(expected, fd, std::memory_order_acq_rel)) continue;
    entry.outcome.store(kRunning, std::memory_order_relaxed);
    gStarted.fetch_add(1, std::memory_order_release);
    try {
      std::thread([&entry, fd] {
        entry.outcome.store(Truncate(fd), std::memory_order_release);
        entry.outcome.notify_all();
      }).detach();
      return std::nullopt;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    // No thread was started, so the outcome is set here and the call below returns without
    // waiting.
    entry.outcome.store(Truncate(fd), std::memory_order_release);
    return AwaitEmptying(fd);
  }
  if (const int number = Truncate(fd)) return PosixError(number);
  return std::nullopt;
}

std::optional<SystemError> AwaitEmptying(int fd) {
  Emptying* const entry = EntryOf(fd);
  if (entry == nullptr) return std::nullopt;
  int outcome = entry->outcome.load(std::memory_order_acquire);
  while (outcome == kRunning) {
    entry->outcome.wait(kRunning, std::memory_order_acquire);
    outcome = entry->outcome.load(std::memory_order_acquire);
  }
  // Freed only after the outcome is read, as a new claim may overwrite it. A second call for this
  // fd finds no entry and reports no error.
  entry->fd.store(-1, std::memory_order_release);
  gStarted.fetch_sub(1, std::memory_order_release);
  if (outcome != 0) return PosixError(outcome);
  return std::nullopt;
}

}  // namespace platform
