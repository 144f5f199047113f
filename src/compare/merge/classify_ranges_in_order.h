// Classifying the ranges of a merge in order, with every thread: the ranges of values that the
// merge is cut into are classified by all threads, each into buffers of its own, and each result
// file gets the ranges' lines strictly in the ranges' order, so that the files come out as one walk
// writes them. Each file has a turn of its own: the five files are written side by side, by
// whichever threads find a file's next range finished, while the others classify. A thread goes
// ahead only while the ranges not yet written to every file stay few (a few a thread). Everything
// the classification holds lines in is made before any result file is touched: memory that runs out
// then ends the run with every result file as it was.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/line_end.h"
#include "compare/comparison_run.h"
#include "compare/plan/memory_plan.h"
#include "compare/result_files.h"

// A thread may finish kRangesAhead ranges (compare/plan/memory_plan.h) ahead of the oldest one not
// yet written to every file: one range may take several times as long as the rest (its lines
// longer, or its blocks not yet in the page cache) and would otherwise hold every thread. Outputs
// hold their lines in chunks of kChunkBytes, taken from one pool for the whole merge.

struct OutputChunks {
  std::unique_ptr<char[]> bytes;
  std::vector<std::uint32_t> free;  // the chunks no output holds
  std::mutex lock;
};

struct RangeSchedule;

// The lines a range holds for one result file, in the chunks named, the last one used in part.
struct HeldRow {
  std::vector<std::uint32_t> chunks;  // its capacity is all the chunks the row may hold
  std::size_t lastUsed = 0;
};

// What one range gives each result file, and its counts. A range that fills its chunks (the
// many copies of one line, say, which never part) waits for its turn in every file and from then
// on writes what it holds whenever it is full.
struct RangeOutput {
  std::array<HeldRow, kResultFiles.size()> rows;
  std::array<std::int64_t, kResultFiles.size()> counts{};
  std::size_t held = 0;  // bytes
  std::size_t limit = 0;
  RangeSchedule* schedule = nullptr;
  std::size_t index = 0;  // of the range
  bool writing = false;   // its turn has come in every file, which it holds

  template <typename Cursor>
  void Put(std::size_t row, const Cursor& cursor) {
    const std::string_view line = cursor.current;
    ++counts[row];
    HeldRow& to = rows[row];
    const std::size_t size = line.size() + kLineEnd.size();
    if (to.chunks.empty() || kChunkBytes - to.lastUsed < size) {
      HoldLine(*this, row, line);
      return;
    }
    char* const at = ChunkOf(*this, to.chunks.back()) + to.lastUsed;
    std::memcpy(at, line.data(), line.size());
    std::memcpy(at + line.size(), kLineEnd.data(), kLineEnd.size());
    to.lastUsed += size;
    held += size;
  }

  template <typename Cursor>
  void PutCopies(std::size_t row, const Cursor& cursor, std::size_t copies) {
    for (; copies > 0; --copies) Put(row, cursor);
  }

  friend char* ChunkOf(const RangeOutput& output, std::uint32_t chunk);
  // Holds a line that does not fit in the row's last chunk: in new chunks, or, where the output is
  // full, after writing what it holds once its turn has come.
  friend void HoldLine(RangeOutput& output, std::size_t row, std::string_view line);
};

// What the ranges of one merge are classified into and wait in for their turn: made, every
// allocation of it, when it is constructed.
struct RangeSchedule {
  // count ranges, each output holding about limit bytes, all of them together no more than
  // heldBytes, and a thread finishing at most ahead ranges before the oldest one waiting is
  // written.
  RangeSchedule(std::size_t count, std::size_t limit, std::size_t heldBytes, std::size_t ahead);

  ComparisonRun* run = nullptr;
  std::size_t ahead;  // ranges that may wait for their turn to be written
  std::mutex lock;
  std::condition_variable moved;   // a range was written to every file, or the merge failed
  std::condition_variable turned;  // a file's writing was let go
  std::size_t nextRange = 0;       // the next range to classify
  std::size_t written = 0;         // the ranges written to every file
  // Each file's next range to write, and whether a thread writes it (which stays set when its
  // write fails).
  std::array<std::size_t, kResultFiles.size()> nextToWrite{};
  std::array<bool, kResultFiles.size()> writing{};
  bool failed = false;
  std::vector<std::optional<RangeOutput>> finished;
  std::vector<RangeOutput> spare;  // empty, for the ranges to come
  OutputChunks chunks;
};

// Classifies range index into the output; it may run on any thread.
using ClassifyRange = std::function<void(std::size_t index, RangeOutput& output)>;

// Classifies the schedule's ranges with the pool's threads and writes their outputs to the run's
// result files, which are open, in order; adds up the counts.
void ClassifyRangesInOrder(ComparisonRun& run, RangeSchedule& schedule,
                           const ClassifyRange& classify);
