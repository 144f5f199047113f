// The memory that the process may still take on Linux: what the system has available, what the
// address-space limit leaves, and what the memory cgroup leaves, each read from the files the
// kernel keeps; and what a thread's stack takes of it. It reads into buffers in place, so that
// asking costs no memory of its own.
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::uint64_t kUnlimited = UINT64_MAX;

struct SmallText {
  char bytes[8192];
  std::size_t size = 0;
};

// The file's head, terminated; false where it cannot be read.
bool ReadSmallFile(const char* path, SmallText& text) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.size = 0;
  ssize_t got = 0;
  while (text.size + 1 < sizeof text.bytes &&
         (got = read(fd, text.bytes + text.size, sizeof text.bytes - 1 - text.size)) > 0) {
    text.size += static_cast<std::size_t>(got);
  }
  close(fd);
  text.bytes[text.size] = '\0';
  return got >= 0;
}

// The number after a line's leading key ("MemAvailable:", "inactive_file "), times the unit.
std::optional<std::uint64_t> KeyedNumber(const SmallText& text, const char* key,
                                         std::uint64_t unit) {
  const std::size_t keySize = std::strlen(key);
  for (const char* line = text.bytes; *line != '\0';) {
    if (std::strncmp(line, key, keySize) == 0) {
      char* end = nullptr;
      const unsigned long long value = std::strtoull(line + keySize, &end, 10);
      if (end != line + keySize) return static_cast<std::uint64_t>(value) * unit;
    }
    const char* next = std::strchr(line, '\n');
    if (next == nullptr) break;
    line = next + 1;
  }
  return std::nullopt;
}

// A file that holds one number; "max" (cgroup v2's word for no limit) reads as none.
std::optional<std::uint64_t> FileNumber(const char* path) {
  SmallText text;
  if (!ReadSmallFile(path, text)) return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.bytes, &end, 10);
  if (end == text.bytes) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

std::uint64_t AvailablePhysicalMemory() {
  SmallText text;
  if (!ReadSmallFile("/proc/meminfo", text)) return kUnlimited;
  return KeyedNumber(text, "MemAvailable:", 1024).value_or(kUnlimited);
}

std::uint64_t RoomUnderAddressLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  SmallText text;
  const std::optional<std::uint64_t> used =
      ReadSmallFile("/proc/self/status", text) ? KeyedNumber(text, "VmSize:", 1024) : std::nullopt;
  const std::uint64_t cap = static_cast<std::uint64_t>(limit.rlim_cur);
  if (!used) return cap;
  return *used < cap ? cap - *used : 0;
}

// Where a cgroup hierarchy keeps its memory figures. The file cache that is not in use counts in
// the usage but is given back on demand, so it counts as room.
struct CgroupFiles {
  const char* root;
  const char* limit;
  const char* usage;
  const char* inactiveCache;  // the key in memory.stat
};
constexpr CgroupFiles kCgroupV1 = {"/sys/fs/cgroup/memory", "memory.limit_in_bytes",
                                   "memory.usage_in_bytes", "total_inactive_file "};
constexpr CgroupFiles kCgroupV2 = {"/sys/fs/cgroup", "memory.max", "memory.current",
                                   "inactive_file "};

// Folders come no longer than 4096 bytes, and the file names are short.
struct CgroupPath {
  char bytes[4096 + 64];
};

const char* InFolder(CgroupPath& path, const char* folder, const char* name) {
  const int length = std::snprintf(path.bytes, sizeof path.bytes, "%s/%s", folder, name);
  return length > 0 && static_cast<std::size_t>(length) < sizeof path.bytes ? path.bytes : "";
}

std::uint64_t RoomInCgroup(const CgroupFiles& files, const char* folder) {
  CgroupPath path;
  const std::optional<std::uint64_t> limit = FileNumber(InFolder(path, folder, files.limit));
  if (!limit) return kUnlimited;
  std::uint64_t used = FileNumber(InFolder(path, folder, files.usage)).value_or(0);
  SmallText stat;
  if (ReadSmallFile(InFolder(path, folder, "memory.stat"), stat)) {
    const std::uint64_t idle = KeyedNumber(stat, files.inactiveCache, 1).value_or(0);
    used = idle < used ? used - idle : 0;
  }
  return used < *limit ? *limit - used : 0;
}

// The least room in the process's cgroup and the cgroups above it that can be seen, as a limit
// anywhere on the way holds this process too.
std::uint64_t RoomInCgroups(const CgroupFiles& files, const char* cgroupPath) {
  char folder[4096];
  const int length = std::snprintf(folder, sizeof folder, "%s%s", files.root, cgroupPath);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof folder) return kUnlimited;
  const std::size_t rootSize = std::strlen(files.root);
  std::uint64_t room = kUnlimited;
  for (std::size_t end = static_cast<std::size_t>(length); end >= rootSize;) {
    folder[end] = '\0';
    const std::uint64_t here = RoomInCgroup(files, folder);
    room = here < room ? here : room;
    char* slash = std::strrchr(folder, '/');
    if (slash == nullptr || static_cast<std::size_t>(slash - folder) < rootSize) break;
    end = static_cast<std::size_t>(slash - folder);
  }
  return room;
}

// /proc/self/cgroup names the cgroup of each hierarchy: "4:memory:/path" where the memory
// controller is on a v1 hierarchy, "0::/path" for the unified (v2) one.
std::uint64_t RoomUnderCgroupLimit() {
  SmallText text;
  if (!ReadSmallFile("/proc/self/cgroup", text)) return kUnlimited;
  const char* unified = nullptr;
  for (char* line = text.bytes; line != nullptr && *line != '\0';) {
    char* next = std::strchr(line, '\n');
    if (next != nullptr) *next++ = '\0';
    const char* controllers = std::strchr(line, ':');
    const char* path = controllers == nullptr ? nullptr : std::strchr(controllers + 1, ':');
    if (path != nullptr) {
      const std::size_t span = static_cast<std::size_t>(path - controllers - 1);
      for (const char* at = controllers + 1; at < path;) {
        const char* comma = static_cast<const char*>(std::memchr(at, ',', path - at));
        const char* wordEnd = comma == nullptr ? path : comma;
        if (wordEnd - at == 6 && std::strncmp(at, "memory", 6) == 0) {
          // Inside a container a v1 path may be the host's, missing here: the walk up then
          // comes to the hierarchy's root, which is the container's.
          return RoomInCgroups(kCgroupV1, path + 1);
        }
        at = wordEnd + 1;
      }
      if (span == 0) unified = path + 1;
    }
    line = next;
  }
  return unified == nullptr ? kUnlimited : RoomInCgroups(kCgroupV2, unified);
}

}  // namespace

std::uint64_t ThreadStackCharge() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  // A thread's stack is mapped whole when it starts, with its guard: the attributes a thread
  // gets by default say how large (the soft stack limit, 8 MiB mostly, where glibc runs it).
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return std::uint64_t{8} << 20;
  std::size_t stack = 0;
  std::size_t guard = 0;
  const bool known = pthread_attr_getstacksize(&attributes, &stack) == 0 &&
                     pthread_attr_getguardsize(&attributes, &guard) == 0 && stack > 0;
  pthread_attr_destroy(&attributes);
  return known ? stack + guard : std::uint64_t{8} << 20;
}

std::uint64_t UsableMemory() {
  std::uint64_t least = AvailablePhysicalMemory();
  for (const std::uint64_t room : {RoomUnderAddressLimit(), RoomUnderCgroupLimit()}) {
    least = room < least ? room : least;
  }
  return least;
}

}  // namespace platform
