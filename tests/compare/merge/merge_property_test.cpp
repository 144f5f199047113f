// Random input pairs, merged by the program and by a plain model of the five result files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/worker_pool.h"
#include "compare/load/load_sorted_inputs.h"
#include "compare/merge/merge_sides.h"
#include "support/fresh_folder_test.h"
#include "support/line_model.h"
#include "support/shown_bytes.h"

namespace {

// Inputs drawn from a few short lines, so that repeats and overlaps are common, with every kind of
// line end, empty lines, bytes above 0x7F, now and then a NUL and a line longer than 64 KiB.
const char* const kShortLines[] = {
    "", "a", "b", "B", "ab", "abc", "a b", "a\t", " a", "z", "\x81\x40", "\x82\xA0", "\xFF", "\x7F",
    "\xB1\xB2", "a\xFF",
    // A common head longer than eight bytes, as dated log lines have.
    "2024-06-11 10:00", "2024-06-11 10:00 a", "2024-06-11 10:00 b", "2024-06-11 10:00 a\xFF"};
const char* const kLineEnds[] = {"\r\n", "\n", "\r"};

class InputMaker {
 public:
  explicit InputMaker(std::uint32_t seed) : generator(seed) {
    for (int i = 0; i < 3; ++i) {
      longLines.push_back(std::string(kWriterBufferSize + 500 * i, static_cast<char>('p' + i)) +
                          "\x82\xA0");
    }
  }

  // Many lines, enough for the merge to cut both lists into ranges that several threads classify:
  // values from a wide set, so that most are distinct, and the short lines now and then.
  std::string MakeLarge(int lines, std::string_view head) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += head;
      const int kind = Pick(2000);
      if (kind == 0) {
        text += longLines[Pick(3)];
      } else if (kind < 300) {
        text += kShortLines[Pick(std::size(kShortLines))];
      } else {
        text += "2024-06-11 " + std::to_string(Pick(60000));
      }
      text += kLineEnds[Pick(3)];
    }
    return text;
  }

  std::string Make(std::string_view head) {
    std::string text;
    // Some inputs long enough that sorting them takes more than a few comparisons.
    const int lines = Pick(4) == 0 ? Pick(400) : Pick(30);
    for (int i = 0; i < lines; ++i) {
      text += head;
      if (Pick(200) == 0) {
        text += longLines[Pick(3)];
      } else {
        text += kShortLines[Pick(std::size(kShortLines))];
      }
      if (i + 1 < lines || Pick(2) == 0) text += kLineEnds[Pick(3)];
    }
    if (Pick(15) == 0) {
      // What follows a NUL byte is no text: it must not reach any result.
      text.insert(Pick(static_cast<int>(text.size()) + 1), std::string("\0zz\r\nq\n", 7));
    }
    return text;
  }

 private:
  int Pick(std::size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(generator);
  }

  std::mt19937 generator;
  std::vector<std::string> longLines;
};

// In some rounds every line of both inputs begins with this head, which the merge then need not
// compare (a NUL may still cut one line short of it).
constexpr std::string_view kSharedHead = "a head longer than a key, shared by every line: ";

// Sets LINEMATE_MEMORY for the test's lifetime; an empty value leaves it unset.
class MemorySetting {
 public:
  explicit MemorySetting(const char* bytes) {
    if (*bytes != '\0') Set(bytes);
  }
  ~MemorySetting() { Set(""); }

 private:
  static void Set(const char* bytes) {
#ifdef _WIN32
    _putenv_s("LINEMATE_MEMORY", bytes);
#else
    if (*bytes != '\0') {
      setenv("LINEMATE_MEMORY", bytes, 1);
    } else {
      unsetenv("LINEMATE_MEMORY");
    }
#endif
  }
};

struct PropertyRun {
  int threads;
  const char* memory;     // for LINEMATE_MEMORY: inputs in memory, or sorted into runs on disk
  bool unmarked = false;  // the merge compares lists in memory whose repeats are not marked
};

// The same results at every number of threads; from 2 on, the large rounds are merged in ranges.
// With little memory every input goes through runs on disk: pieces of a few KiB cut lines, CR LF
// pairs and long lines at their edges.
class MergePropertyTest : public FreshFolderTest,
                          public ::testing::WithParamInterface<PropertyRun> {};

TEST_P(MergePropertyTest, AgreesWithAPlainModel) {
  const WorkersRunning workers(static_cast<std::size_t>(GetParam().threads));
  const MemorySetting memory(GetParam().memory);
  InputMaker maker(20240611);
  for (int round = 0; round < 300; ++round) {
    const bool large = round % 60 == 59;
    const std::string_view head = round % 4 == 1 || round % 120 == 119 ? kSharedHead : "";
    const std::string first = large ? maker.MakeLarge(90000, head) : maker.Make(head);
    const std::string second = large ? maker.MakeLarge(70000, head) : maker.Make(head);
    WriteFile("a.txt", first);
    WriteFile("b.txt", second);
    ComparisonRun run;
    SortScratch scratch;
    LoadSortedInputs(run, "a.txt", "b.txt", scratch);
    if (GetParam().unmarked) {
      run.first.lines.repeats.reset();
      run.second.lines.repeats.reset();
    }
    MergeSides(run, "a.txt", "b.txt");

    const ModelResults model = ModelComparison(first, second);
    const struct {
      const char* name;
      const std::string& bytes;
      std::int64_t count;
    } files[] = {{"a.duplicate.txt", model.duplicates[0], run.results[kFirstDuplicates].count},
                 {"a.difference.txt", model.differences[0], run.results[kFirstDifferences].count},
                 {"a.samevalue.txt", model.sameValues, run.results[kSameValues].count},
                 {"b.duplicate.txt", model.duplicates[1], run.results[kSecondDuplicates].count},
                 {"b.difference.txt", model.differences[1], run.results[kSecondDifferences].count}};
    bool agrees = true;
    for (const auto& file : files) {
      const std::string mismatch = Mismatch(ReadFile(file.name), file.bytes);
      EXPECT_TRUE(mismatch.empty()) << file.name << mismatch;
      const std::int64_t lines = ResultLineCount(file.bytes);
      EXPECT_EQ(file.count, lines) << file.name;
      agrees = agrees && mismatch.empty() && file.count == lines;
    }
    if (!agrees) {
      ADD_FAILURE() << "round " << round << "\n  first input:  " << ShownBytes(first.substr(0, 400))
                    << "\n  second input: " << ShownBytes(second.substr(0, 400));
      return;  // one failing pair says enough
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, MergePropertyTest,
                         ::testing::Values(PropertyRun{1, ""}, PropertyRun{2, ""},
                                           PropertyRun{8, ""}, PropertyRun{1, "", true},
                                           PropertyRun{8, "", true}, PropertyRun{1, "4K"},
                                           PropertyRun{8, "4K"}, PropertyRun{2, "1M"}),
                         [](const auto& info) {
                           const PropertyRun& run = info.param;
                           return std::to_string(run.threads) +
                                  (*run.memory != '\0' ? std::string("_runs_") + run.memory : "") +
                                  (run.unmarked ? "_unmarked" : "");
                         });

}  // namespace
