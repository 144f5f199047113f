// The blocks that the result files take on disk: no more than their bytes need once the run has
// ended, however it ended, and never so many on the way that a disk with room for the results
// fails the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/comparison_model.h"
#include "support/program_test.h"
#include "support/small_disk.h"

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

// Lines of about 67 bytes, a quarter of them or so repeated.
std::string NumberedLines(unsigned seed, int count) {
  std::string text;
  std::uint64_t value = seed;
  char line[96];
  for (int i = 0; i < count; ++i) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    std::snprintf(line, sizeof line, "%s line %08llu %s\r\n", std::string(20, 'x').c_str(),
                  static_cast<unsigned long long>((value >> 33) % (count / 2)),
                  std::string(30, 'y').c_str());
    text += line;
  }
  return text;
}

const char* const kResults[] = {"a.duplicate.txt", "a.difference.txt", "b.duplicate.txt",
                                "b.difference.txt", "a.samevalue.txt"};

#ifndef _WIN32

// The extents of the file's data that lie beyond what its size needs in whole blocks; 0 for
// none. Asked of the file system's map of the file, since the blocks that st_blocks counts take
// in the file system's own index of a fragmented file's extents too.
std::uint64_t HeldPastTheEnd(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return 0;
  const auto block = static_cast<std::uint64_t>(status.st_blksize);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct fiemap map {};
  map.fm_start = (size + block - 1) / block * block;
  map.fm_length = FIEMAP_MAX_OFFSET - map.fm_start;
  map.fm_flags = FIEMAP_FLAG_SYNC;
  map.fm_extent_count = 0;  // counts the extents only
  const bool mapped = ioctl(fd, FS_IOC_FIEMAP, &map) == 0;
  close(fd);
  return mapped ? map.fm_mapped_extents : 0;
}

using InterruptedWrite = ProgramTest;

// SIGINT, SIGTERM or SIGHUP while the results are written: the run ends as the signal ends it,
// and each result file holds the blocks that its bytes need and none past them.
TEST_F(InterruptedWrite, LeavesNoBlocksPastTheEndOfAResult) {
  const std::string first = NumberedLines(1, 600000);
  const std::string second = NumberedLines(2, 600000);
  Write("a.txt", first);
  Write("b.txt", second);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    ProgramRun run;
    for (int attempt = 0; attempt < 5 && run.exitCode != 128 + signal; ++attempt) {
      for (const char* name : kResults) std::filesystem::remove(PathOf(name));
      ChildSetup setup;
      setup.whileRunning = [this, signal](int child) {
        // Once a result file has a few blocks, the results are being written.
        std::error_code error;
        for (int wait = 0; wait < 20000; ++wait) {
          const std::uintmax_t size = std::filesystem::file_size(PathOf("a.duplicate.txt"), error);
          if (!error && size > (256 << 10)) break;
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        kill(child, signal);
      };
      run = RunProgramWith(folder, {"a.txt", "b.txt"}, setup);
    }
    ASSERT_EQ(run.exitCode, 128 + signal) << "the run was never caught writing its results";
    ASSERT_TRUE(std::filesystem::exists(PathOf("a.duplicate.txt")));
    for (const char* name : kResults) {
      EXPECT_EQ(HeldPastTheEnd(PathOf(name)), 0u) << name << " holds extents past its end";
    }
  }
}

#endif

class TightDisk : public ProgramTest {
 protected:
  void TearDown() override {
    if (mounted_ && !UnmountSmallDisk(PathOf("disk"))) ADD_FAILURE() << "cannot unmount the disk";
    ProgramTest::TearDown();
  }

  std::optional<std::string> MountFreshDisk(std::uint64_t bytes) {
    if (mounted_ && !UnmountSmallDisk(PathOf("disk"))) return "cannot unmount the disk before";
    mounted_ = false;
    std::filesystem::remove(JoinPath(root, "disk.img"));
    if (auto reason = MountSmallExt4(PathOf("disk"), JoinPath(root, "disk.img"), bytes)) {
      return reason;
    }
    mounted_ = true;
    return std::nullopt;
  }

 private:
  bool mounted_ = false;
};

// A small ext4 with a little room beyond the bytes of the five results, where a copy of them
// succeeds: the run succeeds as well, with every result whole and no block past its end. Blocks
// asked for ahead of the writes go back as the disk nears full, on the disk with most room too.
TEST_F(TightDisk, RoomForTheResultsIsRoomForTheRun) {
  const std::string first = NumberedLines(1, 60000);
  const std::string second = NumberedLines(2, 60000);
  const FolderContent model = ModelFolder("a.txt", first, "b.txt", second);
  MakeFolder("disk");
  MakeFolder("copies");
  std::uint64_t needed = 0;
  for (const char* name : kResults) {
    WriteFileBytes(JoinPath(PathOf("copies"), name), model.at(name));
    needed += PagesFor(model.at(name).size()) * kDiskPage;
  }
  const std::string disk = UnixPath(PathOf("disk"));
  for (const std::uint64_t spare : {512u << 10, 2u << 20, 8u << 20, 20u << 20}) {
    SCOPED_TRACE(std::to_string(spare >> 10) + " KiB spare");
    if (auto reason = MountFreshDisk(48 << 20)) GTEST_SKIP() << *reason;
    Write(JoinPath("disk", "a.txt"), first);
    Write(JoinPath("disk", "b.txt"), second);
    ASSERT_EQ(RunShell(folder, "sync"), 0);
    const std::uint64_t free = FreeBytes(PathOf("disk"));
    ASSERT_GT(free, needed + spare) << "the disk is too small for the test";
    ASSERT_EQ(RunShell(folder, "fallocate -l " + std::to_string(free - needed - spare) + " '" +
                                   disk + "/filler' && sync"),
              0);
    // The control: a plain copy of the five results fits.
    ASSERT_EQ(
        RunShell(folder, "mkdir '" + disk + "/copied' && cp '" + UnixPath(PathOf("copies")) +
                             "'/* '" + disk + "/copied/' && rm -r '" + disk + "/copied' && sync"),
        0)
        << "the results do not fit the disk";

    const ProgramRun run =
        Run({JoinPath(PathOf("disk"), "a.txt"), JoinPath(PathOf("disk"), "b.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : kResults) {
      const std::optional<std::string> held = ReadFileBytes(JoinPath(PathOf("disk"), name));
      EXPECT_TRUE(held == model.at(name)) << name << " is not whole";
#ifndef _WIN32
      EXPECT_EQ(HeldPastTheEnd(JoinPath(PathOf("disk"), name)), 0u)
          << name << " holds blocks past its end";
#endif
    }
    if (HasFailure()) return;
  }
}

}  // namespace
