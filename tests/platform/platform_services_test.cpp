// The platform's services beside reading and writing lines: an open input's version, a result
// file's size and blocks as it is written, the memory the process may still take, whether a
// standard stream is a terminal, and how wide a line its terminal takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "platform/platform.h"
#include "support/fresh_folder_test.h"

namespace {

class InputVersionTest : public FreshFolderTest {};

TEST_F(InputVersionTest, IsTheOpenedOnesUntilTheFileChanges) {
  WriteFile("input.txt", "first\r\n");
  platform::InputFile file;
  ASSERT_FALSE(platform::OpenInputFile("input.txt", file).has_value());
  EXPECT_EQ(file.version.size, 7u);
  EXPECT_NE(file.version.modified, 0);
  platform::FileVersion now;
  ASSERT_FALSE(platform::ReadInputVersion(file, now).has_value());
  EXPECT_EQ(now, file.version);
#ifndef _WIN32
  // Windows keeps writers away from an open input; here they may write, and the version shows it.
  // The pause lets the clock of the file's times move on from its creation.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  std::FILE* rewrite = std::fopen("input.txt", "r+b");
  ASSERT_NE(rewrite, nullptr);
  std::fputs("FIRST", rewrite);
  std::fclose(rewrite);
  ASSERT_FALSE(platform::ReadInputVersion(file, now).has_value());
  EXPECT_EQ(now.size, 7u);
  EXPECT_NE(now, file.version) << "a rewrite of the same size";
  const platform::FileVersion rewritten = now;
  std::FILE* append = std::fopen("input.txt", "ab");
  ASSERT_NE(append, nullptr);
  std::fputs("second\r\n", append);
  std::fclose(append);
  ASSERT_FALSE(platform::ReadInputVersion(file, now).has_value());
  EXPECT_EQ(now.size, 15u);
  EXPECT_NE(now, rewritten);
#endif
  platform::CloseInputFile(file);
}

// A result file written in pieces of a few KiB and in a large write holds exactly those bytes, is
// as large after each write as the bytes written (the blocks asked for ahead never show as
// content), and keeps no blocks past its end once closed.
class ResultFileTest : public FreshFolderTest {};

TEST_F(ResultFileTest, HoldsItsBytesAndNoBlocksPastThem) {
  WriteFile("result.txt", "an older result\r\n");
  platform::OutputFile file;
  ASSERT_FALSE(platform::OpenOutputFile("result.txt", file).has_value());
  ASSERT_FALSE(platform::EmptyOutputFile(file).has_value());
  const std::string piece(7000, 'r');
  const std::string large(std::size_t{5} << 20, 'L');
  std::string expected;
  const auto sizeOnDisk = [] {
    std::FILE* f = std::fopen("result.txt", "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return static_cast<std::size_t>(size);
  };
  for (int i = 0; i < 300; ++i) {
    const std::string_view pieces[] = {piece, "\r\n"};
    ASSERT_FALSE(platform::WriteOutputPieces(file, pieces).has_value());
    expected += piece + "\r\n";
    if (i % 100 == 0) {
      ASSERT_EQ(sizeOnDisk(), expected.size()) << "after " << i + 1 << " pieces";
    }
  }
  // Pieces of a merge's size, more in one call than a layer that joins them holds at once.
  std::vector<std::string> chunks;
  for (int i = 0; i < 50; ++i) chunks.emplace_back(65000 + i, static_cast<char>('a' + i % 26));
  const std::vector<std::string_view> chunkViews(chunks.begin(), chunks.end());
  ASSERT_FALSE(platform::WriteOutputPieces(file, chunkViews).has_value());
  for (const std::string& chunk : chunks) expected += chunk;
  ASSERT_EQ(sizeOnDisk(), expected.size());
  ASSERT_FALSE(platform::WriteOutputFile(file, large).has_value());
  expected += large;
  ASSERT_EQ(sizeOnDisk(), expected.size());
  ASSERT_FALSE(platform::WriteOutputFile(file, piece).has_value());
  expected += piece;
  ASSERT_FALSE(platform::CloseOutputFile(file).has_value());
  EXPECT_TRUE(ReadFile("result.txt") == expected);
#ifndef _WIN32
  struct stat status;
  ASSERT_EQ(stat("result.txt", &status), 0);
  // Whole blocks, and perhaps one of the file system's own for the extents.
  const auto held = static_cast<std::size_t>(status.st_blocks) * 512;
  EXPECT_LE(held, (expected.size() + 4095) / 4096 * 4096 + 8192);
#endif
}

// Where the writer tells how many bytes are sure to come, the blocks set aside ahead of the writes
// reach no farther than those bytes, already before the close: a close that finds none past the
// end gives none back.
TEST_F(ResultFileTest, SetsAsideNoBlocksPastTheBytesSureToCome) {
  platform::OutputFile file;
  ASSERT_FALSE(platform::OpenOutputFile("result.txt", file).has_value());
  const std::string piece(300000, 'p');
  platform::ExpectOutputBytes(file, 3 * piece.size());
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(platform::WriteOutputFile(file, piece).has_value());
  }
#ifndef _WIN32
  struct stat status;
  ASSERT_EQ(stat("result.txt", &status), 0);
  // Whole blocks, and perhaps one of the file system's own for the extents; without the hint the
  // writes would have set aside a step of some MiB.
  const auto held = static_cast<std::size_t>(status.st_blocks) * 512;
  EXPECT_LE(held, (3 * piece.size() + 4095) / 4096 * 4096 + 8192);
#endif
  ASSERT_FALSE(platform::CloseOutputFile(file).has_value());
  EXPECT_TRUE(ReadFile("result.txt") == piece + piece + piece);
}

// The memory the machine has, as the system reports it; 0 where it reports none.
std::uint64_t PhysicalMemory() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
#endif
}

// Where standard error is no terminal, as under ctest, the line is kept to an 80-column one's
// room: less the last column and the two of an echo of Ctrl-C.
TEST(RedrawnLineColumns, AreThoseOf80ColumnsWithoutATerminal) {
  if (platform::IsTerminal(platform::ConsoleStream::kError)) GTEST_SKIP() << "on a terminal";
  EXPECT_EQ(platform::RedrawnLineColumns(), 77u);
}

#ifndef _WIN32
std::uint64_t BlockBytes(const char* name) {
  struct stat status;
  return stat(name, &status) == 0 ? static_cast<std::uint64_t>(status.st_blocks) * 512 : 0;
}

// A small ext4 mounted over the folder "disk" through a loop device, for as long as it lives.
struct SmallExt4 {
  bool mounted = std::system(
                     "truncate -s 64M disk.img && mkfs.ext4 -q -F disk.img >/dev/null "
                     "2>&1 && mkdir disk && mount -o loop disk.img disk 2>/dev/null") == 0;
  ~SmallExt4() {
    if (mounted) {
      EXPECT_EQ(std::system("umount disk"), 0);
    }
  }
};

// The blocks asked for ahead of one result file's writes go back, before it is closed, once a
// write to another finds the disk near full.
TEST_F(ResultFileTest, BlocksAskedForAheadGoBackWhenTheDiskNearsFull) {
  const SmallExt4 disk;
  if (!disk.mounted) GTEST_SKIP() << "mounting an ext4 through a loop device is not permitted here";
  platform::OutputFile first;
  platform::OutputFile second;
  ASSERT_FALSE(platform::OpenOutputFile("disk/first.txt", first).has_value());
  ASSERT_FALSE(platform::OpenOutputFile("disk/second.txt", second).has_value());
  const std::string piece(64 << 10, 'p');
  ASSERT_FALSE(platform::WriteOutputFile(first, piece).has_value());
  EXPECT_GE(BlockBytes("disk/first.txt"), std::uint64_t{4} << 20) << "nothing was asked for ahead";
  // A few MiB are left, short of what a request keeps.
  struct statvfs room;
  ASSERT_EQ(statvfs("disk", &room), 0);
  const std::uint64_t free = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
  const std::string fill =
      "fallocate -l " + std::to_string(free - (std::uint64_t{6} << 20)) + " disk/filler";
  ASSERT_EQ(std::system(fill.c_str()), 0);
  ASSERT_FALSE(platform::WriteOutputFile(second, piece).has_value());
  EXPECT_LE(BlockBytes("disk/first.txt"), piece.size());
  EXPECT_LE(BlockBytes("disk/second.txt"), piece.size());
  EXPECT_FALSE(platform::CloseOutputFile(first).has_value());
  EXPECT_FALSE(platform::CloseOutputFile(second).has_value());
}
#endif

// A figure read from the wrong place, or the large number that stands for none found, would let
// the memory plan count on memory that is not there.
TEST(UsableMemory, NeverExceedsThePhysicalMemory) {
  const std::uint64_t physical = PhysicalMemory();
  ASSERT_GT(physical, 0u);
  const std::uint64_t usable = platform::UsableMemory();
  EXPECT_GT(usable, 0u);
  EXPECT_LE(usable, physical);
}

#ifdef _WIN32
TEST(UsableMemory, FollowsTheAddressSpaceLimit) {
  GTEST_SKIP() << "Windows has no address-space limit that a process can set on itself";
}
#else
// The address space in use, as the kernel counts it against the limit.
std::uint64_t AddressSpaceInUse() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  unsigned long long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmSize: %llu kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib * 1024;
}

// The figure is the room left under the limit: never above it, and close to it where nothing
// else is lower (a figure stuck at a floor would pass the first check alone). In a child for each
// room, so that the limit binds no other test.
TEST(UsableMemory, FollowsTheAddressSpaceLimit) {
  // What the reading of the figure may map between the measurement and the kernel's count.
  constexpr std::uint64_t kSlack = 16ull << 20;
  for (const std::uint64_t room : {64ull << 20, 256ull << 20}) {
    const bool lowerElsewhere = platform::UsableMemory() < 2 * room;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      const std::uint64_t limit = AddressSpaceInUse() + room;
      const rlimit bound{static_cast<rlim_t>(limit), RLIM_INFINITY};
      if (AddressSpaceInUse() == 0 || setrlimit(RLIMIT_AS, &bound) != 0) _exit(2);
      const std::uint64_t usable = platform::UsableMemory();
      if (usable == 0 || usable > room) _exit(1);
      _exit(lowerElsewhere || usable + kSlack >= room ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "room " << (room >> 20) << " MiB; 2: the limit could not be set; 1: the figure "
        << "exceeds it; 3: the figure stays well below it";
  }
}

class IsTerminalTest : public FreshFolderTest {};

// Each stream in a child, led to a terminal, a file, a pipe or a device that is no terminal.
TEST_F(IsTerminalTest, IsTrueForATerminalAlone) {
  enum Target { kTerminal, kFile, kPipe, kNullDevice };
  const struct {
    Target output, error;
    int expected;  // 1: standard output is a terminal, 2: standard error is
  } kCases[] = {
      {kTerminal, kTerminal, 3}, {kTerminal, kFile, 1}, {kFile, kTerminal, 2},
      {kPipe, kTerminal, 2},     {kTerminal, kPipe, 1}, {kNullDevice, kNullDevice, 0},
  };
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  const std::string terminalName = ptsname(terminal);
  for (const auto& tried : kCases) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      int pipeEnds[2];
      if (pipe(pipeEnds) != 0) _exit(9);
      const auto open = [&](Target target) {
        switch (target) {
          case kTerminal:
            return ::open(terminalName.c_str(), O_RDWR | O_NOCTTY);
          case kFile:
            return ::open("stream.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
          case kPipe:
            return pipeEnds[1];
          case kNullDevice:
            return ::open("/dev/null", O_WRONLY);
        }
        return -1;
      };
      if (dup2(open(tried.output), 1) != 1 || dup2(open(tried.error), 2) != 2) _exit(9);
      _exit((platform::IsTerminal(platform::ConsoleStream::kOutput) ? 1 : 0) |
            (platform::IsTerminal(platform::ConsoleStream::kError) ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), tried.expected)
        << "output " << tried.output << ", error " << tried.error;
  }
  close(terminal);
}

// A terminal's width is read anew at each call: a window made narrower counts at once.
TEST(RedrawnLineColumns, FollowTheTerminalsWidth) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(side, 0);
  const int error = dup(2);
  ASSERT_EQ(dup2(side, 2), 2);
  std::vector<std::size_t> columns;
  for (const unsigned short width : {120, 40, 20, 3, 0}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = width;
    ioctl(side, TIOCSWINSZ, &size);
    columns.push_back(platform::RedrawnLineColumns());
  }
  dup2(error, 2);
  close(error);
  close(side);
  close(terminal);
  // 0 columns: a terminal that tells no width.
  EXPECT_EQ(columns, (std::vector<std::size_t>{117, 37, 17, 0, 77}));
}
#endif

}  // namespace
