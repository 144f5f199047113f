// A disk of a test's own: a tmpfs of a few pages mounted over the test's folder, so that space
// runs out exactly where the test wants it to; or a small ext4 through a loop device. Natively the
// test mounts it itself (as root). Under Wine the Windows test has Wine's Unix side mount it: Wine
// starts Unix programs as well, and the Windows program then writes to a real full disk through its
// drive letter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "support/wine_unix_side.h"
#else
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

// The pages in which a tmpfs holds file data.
inline constexpr std::uint64_t kDiskPage = 4096;

inline std::uint64_t PagesFor(std::uint64_t bytes) { return (bytes + kDiskPage - 1) / kDiskPage; }

#ifdef _WIN32

// Mounts a tmpfs of the given size over the folder; gives the reason when it cannot.
inline std::optional<std::string> MountSmallDisk(const std::string& folder, std::uint64_t bytes) {
  const std::string unixFolder = wine_unix_side::UnixPathOf(folder);
  if (unixFolder.empty()) return "a tmpfs is mounted through Wine's Unix side, and this is no Wine";
  const auto status =
      wine_unix_side::RunUnixShell(folder, "mount -t tmpfs -o size=" + std::to_string(bytes) +
                                               " linemate-test '" + unixFolder + "'");
  if (!status) return "Wine could not start the Unix mount command";
  if (*status != 0) return "mounting a tmpfs is not permitted here (CI runs as root)";
  return std::nullopt;
}

// A Windows program's end is reported before Wine's Unix side has closed all of its files (the
// more so with threads), so the disk may be busy for a moment after a run: the unmount is tried
// again for a few seconds.
inline bool UnmountSmallDisk(const std::string& folder) {
  const std::string command = "umount '" + wine_unix_side::UnixPathOf(folder) + "' 2>/dev/null";
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (wine_unix_side::RunUnixShell(folder, command) == 0) return true;
    Sleep(100);
  }
  return false;
}

inline std::uint64_t FreeBytes(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExA((folder + "\\").c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

// A command of the Unix shell and its exit status; nothing where no shell can be started.
inline std::optional<int> RunShell(const std::string& folder, const std::string& command) {
  return wine_unix_side::RunUnixShell(folder, command);
}

inline std::string UnixPath(const std::string& path) { return wine_unix_side::UnixPathOf(path); }

#else

inline std::optional<int> RunShell(const std::string&, const std::string& command) {
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

inline std::string UnixPath(const std::string& path) { return path; }

inline std::optional<std::string> MountSmallDisk(const std::string& folder, std::uint64_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  if (mount("linemate-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    return std::string("mounting a tmpfs is not permitted here (CI runs as root): ") +
           std::strerror(errno);
  }
  return std::nullopt;
}

// A file that a finished run had open may still be on its way to being released for a moment
// (under the thread sanitizer, say), which keeps the disk busy: the unmount is tried again.
inline bool UnmountSmallDisk(const std::string& folder) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (umount(folder.c_str()) == 0) return true;
    if (errno != EBUSY) return false;
    usleep(100000);
  }
  return false;
}

inline std::uint64_t FreeBytes(const std::string& folder) {
  struct statvfs status;
  if (statvfs(folder.c_str(), &status) != 0) return 0;
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

#endif

// An ext4 file system of the given size, made in the image file and mounted over the folder
// through a loop device: a disk whose blocks are allocated as on a real one, requests for blocks
// ahead of the writes included. Gives the reason when it cannot be.
inline std::optional<std::string> MountSmallExt4(const std::string& folder,
                                                 const std::string& image, std::uint64_t bytes) {
  const std::string unixImage = UnixPath(image);
  if (unixImage.empty()) return "an ext4 is mounted through Wine's Unix side, and this is no Wine";
  if (RunShell(folder, "command -v mkfs.ext4 >/dev/null 2>&1") != 0) {
    return "mkfs.ext4 is missing (e2fsprogs)";
  }
  const auto made =
      RunShell(folder, "truncate -s " + std::to_string(bytes) + " '" + unixImage +
                           "' && mkfs.ext4 -q -F '" + unixImage + "' >/dev/null 2>&1");
  if (made != 0) return "mkfs.ext4 could not make the file system";
  const auto mounted = RunShell(
      folder, "mount -o loop '" + unixImage + "' '" + UnixPath(folder) + "' >/dev/null 2>&1");
  if (mounted != 0) return "mounting through a loop device is not permitted here (CI runs as root)";
  return std::nullopt;
}
