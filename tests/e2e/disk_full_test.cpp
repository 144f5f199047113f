// A disk that fills under a run: the run must end with exit code 1 and the report, leave the
// inputs as they were, and leave in each result file exactly what the system took before it was
// full, and on the failure path the lines still buffered where there is room for them.
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/comparison_model.h"
#include "support/error_numbers.h"
#include "support/failure_report.h"
#include "support/program_test.h"
#include "support/small_disk.h"

namespace {

constexpr std::size_t kBuffer = 64 * 1024;  // a result file's buffer, handed over when full

// A line of 62 bytes, 64 with its CR LF: 1024 of them fill a buffer.
std::string WideLine(char head, int number) {
  const std::string digits = std::to_string(number);
  return head + std::string(61 - digits.size(), '0') + digits + "\r\n";
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Each result file's content cut to the bytes the system took.
FolderContent CutTo(FolderContent results, const std::map<std::string, std::size_t>& kept) {
  for (const auto& [name, size] : kept) results.at(name).resize(size);
  return results;
}

class DiskFull : public ProgramTest {
 protected:
  void TearDown() override {
    if (!mountedAt_.empty() && !UnmountSmallDisk(mountedAt_)) {
      ADD_FAILURE() << "cannot unmount " << mountedAt_;
    }
    ProgramTest::TearDown();
  }

  // Mounts a disk over the folder at path that holds files of the given sizes and spare bytes
  // besides. Gives the reason when no disk can be mounted.
  std::optional<std::string> MountDisk(const std::string& path,
                                       std::initializer_list<std::size_t> fileSizes,
                                       std::uint64_t spare) {
    std::uint64_t size = spare;
    for (const std::size_t fileSize : fileSizes) size += PagesFor(fileSize) * kDiskPage;
    if (auto reason = MountSmallDisk(path, size)) return reason;
    mountedAt_ = path;
    return std::nullopt;
  }

  // The test's folder on a disk that holds a.txt and b.txt and spare bytes besides.
  std::optional<std::string> WriteOnSmallDisk(const std::string& first, const std::string& second,
                                              std::uint64_t spare) {
    if (auto reason = MountDisk(folder, {first.size(), second.size()}, spare)) return reason;
    Write("a.txt", first);
    Write("b.txt", second);
    return std::nullopt;
  }

 private:
  std::string mountedAt_;
};

// Lines that the merge hands over in full buffers, in this order: a's duplicates (1536 copies of
// one line), a's differences (1537 lines), b's duplicates (1536 copies of another).
std::string ThreeBuffersFirst() {
  std::string first = Repeated(WideLine('1', 0), 1537);
  for (int i = 0; i < 1536; ++i) first += WideLine('2', i);
  return first + WideLine('5', 0);
}
const std::string kThreeBuffersSecond =
    Repeated(WideLine('3', 0), 1537) + WideLine('4', 0) + WideLine('5', 0);

// A run that meets the full disk: exit code 1, nothing on standard output, the report of the
// write that failed.
void ExpectDiskFullReport(const ProgramRun& run) {
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "TextFileError", IoErrorLine(kDiskFullError));
}

// The test's folder on a disk with room for spare bytes besides the inputs; every result file
// ends up cut to the bytes the system took.
struct CutCase {
  const char* name;
  std::string first;
  std::string second;
  std::uint64_t spare;
  std::map<std::string, std::size_t> kept;  // the bytes of each result file that is cut short
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

std::vector<CutCase> CutCases() {
  std::string same;
  for (int i = 0; i < 100; ++i) same += WideLine('5', i);
  return {
      // The disk has room for the first two buffers and half of the third. The buffers still
      // held then find no room on the failure path either.
      {"InTheMiddleOfTheThirdFile",
       ThreeBuffersFirst(),
       kThreeBuffersSecond,
       2 * kBuffer + kBuffer / 2,
       {{"a.duplicate.txt", kBuffer},
        {"a.difference.txt", kBuffer},
        {"b.duplicate.txt", kBuffer / 2},
        {"b.difference.txt", 0},
        {"a.samevalue.txt", 0}}},
      // Nothing fills a buffer, so everything goes to the system at close, file after file; the
      // disk has a page for each of the first four files and one of the two pages the last one
      // needs.
      {"AtTheLastClose",
       "1a\r\n1a\r\n2b\r\n" + same,
       "3c\r\n3c\r\n4d\r\n" + same,
       5 * kDiskPage,
       {{"a.samevalue.txt", kDiskPage}}},
  };
}

class SpaceRunsOut : public DiskFull, public ::testing::WithParamInterface<CutCase> {};

TEST_P(SpaceRunsOut, LeavesEachResultFileWithWhatTheSystemTook) {
  const CutCase& c = GetParam();
  if (auto reason = WriteOnSmallDisk(c.first, c.second, c.spare)) GTEST_SKIP() << *reason;
  ASSERT_EQ(FreeBytes(folder), c.spare) << "the disk is not as small as the test needs";

  const ProgramRun run = Run({"a.txt", "b.txt"});
  ExpectDiskFullReport(run);
  ExpectFolder(CutTo(ModelFolder("a.txt", c.first, "b.txt", c.second), c.kept));
}

INSTANTIATE_TEST_SUITE_P(DiskFull, SpaceRunsOut, ::testing::ValuesIn(CutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The run of InTheMiddleOfTheThirdFile with b's files alone on the small disk: when b's
// duplicates find it full, a's files, on a disk with room, still get the lines their buffers
// held. a's duplicates and differences were complete by then; the same values were not reached
// yet.
TEST_F(DiskFull, OpenFilesOnAnotherDiskKeepTheirBufferedLines) {
  const std::string first = ThreeBuffersFirst();
  const std::string& second = kThreeBuffersSecond;
  MakeFolder("small");
  const std::uint64_t spare = kBuffer / 2;
  if (auto reason = MountDisk(PathOf("small"), {second.size()}, spare)) GTEST_SKIP() << *reason;
  const std::string secondName = JoinPath("small", "b.txt");
  Write("a.txt", first);
  Write(secondName, second);
  ASSERT_EQ(FreeBytes(PathOf("small")), spare) << "the disk is not as small as the test needs";

  const ProgramRun run = Run({"a.txt", secondName});
  ExpectDiskFullReport(run);
  const FolderContent model = ModelFolder("a.txt", first, "b.txt", second);
  ExpectFolder({{"a.txt", first},
                {"a.duplicate.txt", model.at("a.duplicate.txt")},
                {"a.difference.txt", model.at("a.difference.txt")},
                {"a.samevalue.txt", ""},
                {"small/", ""}});
  ExpectFolderHolds(PathOf("small"),
                    {{"b.txt", second},
                     {"b.duplicate.txt", model.at("b.duplicate.txt").substr(0, kBuffer / 2)},
                     {"b.difference.txt", ""}});
}

// Inputs long enough that the merge runs in ranges on several threads: the disk fills in the
// middle, and every result file holds the head of its lines and nothing else, whatever the order
// in which the threads came.
TEST_F(DiskFull, SpaceRunsOutInTheMiddleOfAManyLineMerge) {
  std::string first;
  std::string second;
  for (int i = 0; i < 60000; ++i) {
    first += WideLine(i % 3 == 0 ? '1' : '2', i);
    if (i % 2 == 0) second += WideLine(i % 3 == 0 ? '1' : '3', i);
  }
  const FolderContent model = ModelFolder("a.txt", first, "b.txt", second);
  std::size_t results = 0;
  for (const auto& [name, bytes] : model) {
    if (name != "a.txt" && name != "b.txt") results += bytes.size();
  }
  const std::uint64_t spare = results / 2 / kDiskPage * kDiskPage;
  if (auto reason = WriteOnSmallDisk(first, second, spare)) GTEST_SKIP() << *reason;

  const ProgramRun run = Run({"a.txt", "b.txt"});
  ExpectDiskFullReport(run);
  for (const auto& [name, bytes] : model) {
    const std::string held = ReadFileBytes(PathOf(name)).value_or("<none>");
    EXPECT_TRUE(held.size() <= bytes.size() && bytes.compare(0, held.size(), held) == 0)
        << name << " holds " << held.size() << " bytes that are not the head of its lines";
  }
}

}  // namespace
