// The memory that the process may still take on Windows: the physical memory available, the
// address space left, and what the job that holds the process still allows.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace {

std::uint64_t Least(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }

std::uint64_t RoomUnder(std::uint64_t limit, std::uint64_t used) {
  return used < limit ? limit - used : 0;
}

// The memory committed for this process, which is what a job's limit counts.
std::uint64_t CommittedMemory() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return counters.PrivateUsage;
}

// A job limits each of its processes, all of them together, or both. What the job's other
// processes hold is not known here, so its whole limit is set against this process alone.
std::uint64_t RoomUnderJobLimit() {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits,
                                 nullptr)) {
    return UINT64_MAX;  // in no job
  }
  const DWORD flags = limits.BasicLimitInformation.LimitFlags;
  if ((flags & (JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_JOB_MEMORY)) == 0) {
    return UINT64_MAX;
  }
  const std::uint64_t used = CommittedMemory();
  std::uint64_t room = UINT64_MAX;
  if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) {
    room = Least(room, RoomUnder(limits.ProcessMemoryLimit, used));
  }
  if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY)
    room = Least(room, RoomUnder(limits.JobMemoryLimit, used));
  return room;
}

}  // namespace

std::uint64_t UsableMemory() {
  std::uint64_t least = RoomUnderJobLimit();
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status)) {
    least = Least(least, Least(status.ullAvailPhys, status.ullAvailVirtual));
  }
  return least;
}

std::uint64_t ThreadStackCharge() { return 0; }

}  // namespace platform
