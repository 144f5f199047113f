#include "compare/merge/merge_run_ranges.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/worker_pool.h"
#include "compare/lines/line_entry.h"
#include "compare/merge/classify_lines.h"
#include "compare/merge/classify_ranges_in_order.h"
#include "compare/plan/memory_plan.h"
#include "compare/runs/block_codec.h"
#include "compare/runs/run_cursor.h"
#include "compare/runs/run_file.h"

// The steps: SampleLines reads lines at evenly spaced places of every run; ChooseCuts keeps an
// evenly spaced share of them as the values to cut at; CutRunRanges finds, in every run, where
// the first line not lower than each cut value begins (LowerBoundOfValue: the blocks' keys, then
// a binary search among the lines of the blocks left); MergeRunRanges
// classifies the ranges between with all threads and hands them over in order.

namespace {

// Samples taken for each range, so that the cuts come out about even.
constexpr std::size_t kSamplesPerRange = 16;

// The text of the block read last, for the lookups in one run, which mostly stay in a block or
// two.
struct BlockCache {
  const RunFile* run = nullptr;
  std::size_t block = 0;
  std::unique_ptr<char[]> text = std::make_unique_for_overwrite<char[]>(kLargestBlock);
  std::unique_ptr<char[]> staging = std::make_unique_for_overwrite<char[]>(kLargestBlock);
};

// Reads up to size bytes of the run's text from the offset, fewer where its block ends first;
// none at the run's end.
std::size_t ReadRun(BlockCache& cache, const RunFile& run, std::uint64_t offset, char* bytes,
                    std::size_t size) {
  if (offset >= run.size) return 0;
  const std::size_t b = FindRunBlock(run, offset);
  if (cache.run != &run || cache.block != b) {
    cache.run = nullptr;  // until the block is read whole
    ReadRunBlock(run, b, cache.text.get(), cache.staging.get());
    cache.run = &run;
    cache.block = b;
  }
  const RunBlock& block = run.blocks[b];
  const auto skip = static_cast<std::size_t>(offset - block.start);
  const std::size_t got = std::min<std::size_t>(size, block.size - skip);
  std::memcpy(bytes, cache.text.get() + skip, got);
  return got;
}

// Where the first line that begins at or after the offset begins; the run's size if none does.
// Lines are looked up in a run a page at a time.
std::uint64_t LineStartFrom(BlockCache& cache, const RunFile& run, std::uint64_t offset) {
  if (offset == 0) return 0;
  char block[kRunPage];
  for (std::uint64_t at = offset - 1; at < run.size;) {
    const std::size_t got = ReadRun(cache, run, at, block, sizeof block);
    if (got == 0) break;
    if (const void* end = std::memchr(block, '\n', got)) {
      return at + static_cast<std::size_t>(static_cast<const char*>(end) - block) + 1;
    }
    at += got;
  }
  return run.size;
}

// The line that begins at the offset, a line start before the run's end.
std::string LineAt(BlockCache& cache, const RunFile& run, std::uint64_t offset) {
  std::string line;
  char block[kRunPage];
  for (std::uint64_t at = offset; at < run.size;) {
    const std::size_t got = ReadRun(cache, run, at, block, sizeof block);
    if (got == 0) break;
    if (const void* end = std::memchr(block, '\n', got)) {
      line.append(block, static_cast<std::size_t>(static_cast<const char*>(end) - block));
      return line;
    }
    line.append(block, got);
    at += got;
  }
  return line;
}

// Whether the line that a key begins is surely lower than the value (-1), surely not lower (1),
// or cannot be told from the key's bytes (0).
int CompareKey(const RunKey& key, std::string_view value) {
  const int order = CompareLines(std::string_view(key.bytes, key.length),
                                 value.substr(0, std::min<std::size_t>(key.length, value.size())));
  if (order != 0) return order < 0 ? -1 : 1;
  if (value.size() <= key.length) return key.length < value.size() ? -1 : 1;
  return key.whole ? -1 : 0;  // the key is a head of the value: the whole line is lower
}

// The first line start in [low, high] whose line is not lower than the value; high where none.
// low and high are line starts (or the run's end).
std::uint64_t LowerBoundInRun(BlockCache& cache, const RunFile& run, std::string_view value,
                              std::uint64_t low, std::uint64_t high) {
  while (low < high) {
    std::uint64_t start = LineStartFrom(cache, run, low + (high - low) / 2);
    // No line begins in the upper half: the lower half's first line decides the step.
    if (start >= high) start = low;
    const std::string line = LineAt(cache, run, start);
    if (CompareLines(line, value) < 0) {
      low = start + line.size() + 1;
    } else if (start == low) {
      return low;
    } else {
      high = start;
    }
  }
  return low;
}

// The first line start of the run whose line is not lower than the value; the run's size where
// none. The blocks' keys narrow the search to the blocks between the last that surely begins
// lower and the first that surely does not.
std::uint64_t LowerBoundOfValue(BlockCache& cache, const RunFile& run, std::string_view value) {
  const std::vector<RunKey>& keys = run.keys;
  const auto lower = std::partition_point(
      keys.begin(), keys.end(), [value](const RunKey& key) { return CompareKey(key, value) < 0; });
  const auto notLower = std::partition_point(
      lower, keys.end(), [value](const RunKey& key) { return CompareKey(key, value) <= 0; });
  const std::uint64_t low = lower == keys.begin() ? 0 : std::prev(lower)->start;
  const std::uint64_t high = notLower == keys.end() ? run.size : notLower->start;
  return LowerBoundInRun(cache, run, value, low, high);
}

// All runs of both inputs, the first input's first.
std::vector<const RunFile*> AllRuns(const ComparisonRun& run) {
  std::vector<const RunFile*> runs;
  for (const RunFile& file : run.first.runs.files) runs.push_back(&file);
  for (const RunFile& file : run.second.runs.files) runs.push_back(&file);
  return runs;
}

// About samplesPerByte * size lines of each run, at evenly spaced places.
std::vector<std::string> SampleLines(const std::vector<const RunFile*>& runs,
                                     double samplesPerByte) {
  std::vector<std::vector<std::string>> samples(runs.size());
  ForEachPiece(runs.size(), 1, [&](std::size_t begin, std::size_t end) {
    BlockCache cache;
    for (std::size_t r = begin; r < end; ++r) {
      const RunFile& file = *runs[r];
      const auto count = static_cast<std::size_t>(samplesPerByte * static_cast<double>(file.size));
      for (std::size_t i = 1; i <= count; ++i) {
        const std::uint64_t start = LineStartFrom(cache, file, file.size * i / (count + 1));
        if (start < file.size) samples[r].push_back(LineAt(cache, file, start));
      }
    }
  });
  std::vector<std::string> all;
  for (std::vector<std::string>& some : samples) {
    for (std::string& line : some) all.push_back(std::move(line));
  }
  return all;
}

// Up to ranges - 1 distinct values, evenly spaced among the samples, in rising order.
std::vector<std::string> ChooseCuts(std::vector<std::string> samples, std::size_t ranges) {
  std::sort(samples.begin(), samples.end(),
            [](const std::string& a, const std::string& b) { return CompareLines(a, b) < 0; });
  std::vector<std::string> cuts;
  if (samples.empty()) return cuts;
  for (std::size_t i = 1; i < ranges; ++i) {
    const std::string& value = samples[samples.size() * i / ranges];
    if (cuts.empty() || CompareLines(cuts.back(), value) < 0) cuts.push_back(value);
  }
  return cuts;
}

}  // namespace

bool MergesRunsInRanges(const ComparisonRun& run) {
  const std::uint64_t memory = run.runMerge.memory;
  const std::size_t threads = ThreadCount();
  if (threads <= 1 || memory / threads < kSmallestThreadShare) return false;
  // Every thread's readers have the room for their runs' longest lines.
  const std::vector<const RunFile*> runs = AllRuns(run);
  const RunRangeShare share = ShareRunRanges(memory, threads, runs.size());
  return LongLinesFitThreads(LongLineRoom(runs, share.readBuffer), memory, threads);
}

RunRanges CutRunRanges(const ComparisonRun& run, std::uint64_t memory) {
  RunRanges ranges;
  ranges.runs = AllRuns(run);
  ranges.firstRuns = run.first.runs.files.size();
  const std::vector<const RunFile*>& runs = ranges.runs;
  std::uint64_t total = 0;
  for (const RunFile* file : runs) total += file->size;
  const std::size_t threads = ThreadCount();
  const RunRangeShare share = ShareRunRanges(memory, threads, runs.size());
  const std::uint64_t rangeBytes = share.rangeBytes;
  ranges.rangeLimit = share.rangeLimit;
  ranges.heldBytes = share.heldBytes;
  ranges.readBuffer = share.readBuffer;
  const std::size_t wanted =
      static_cast<std::size_t>(std::max<std::uint64_t>(total / rangeBytes, 4 * threads));
  const std::vector<std::string> cuts =
      ChooseCuts(SampleLines(runs, static_cast<double>(kSamplesPerRange * wanted) /
                                       static_cast<double>(std::max<std::uint64_t>(total, 1))),
                 wanted);
  ranges.bounds.resize(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    ranges.bounds[r].assign(cuts.size() + 2, 0);
    ranges.bounds[r].back() = runs[r]->size;
  }
  ForEachPiece(runs.size() * cuts.size(), 1, [&](std::size_t begin, std::size_t end) {
    BlockCache cache;
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t r = i / cuts.size();
      const std::size_t k = i % cuts.size();
      ranges.bounds[r][k + 1] = LowerBoundOfValue(cache, *runs[r], cuts[k]);
    }
  });
  return ranges;
}

std::unique_ptr<RunRangeMerge> PrepareRunRangeMerge(const ComparisonRun& run) {
  auto merge = std::make_unique<RunRangeMerge>();
  merge->ranges = CutRunRanges(run, run.runMerge.memory);
  const RunRanges& ranges = merge->ranges;
  const std::size_t count = ranges.bounds.empty() ? 1 : ranges.bounds.front().size() - 1;
  merge->schedule =
      std::make_unique<RangeSchedule>(count, ranges.rangeLimit, ranges.heldBytes, kRangesAhead);
  const std::span<const RunFile* const> runs(ranges.runs);
  const std::size_t secondRuns = ranges.runs.size() - ranges.firstRuns;
  for (std::size_t t = 0; t < ThreadCount(); ++t) {
    auto cursors = std::make_unique<RangeCursors>();
    ReserveRunCursor(cursors->first, runs.first(ranges.firstRuns), ranges.readBuffer);
    ReserveRunCursor(cursors->second, runs.subspan(ranges.firstRuns), ranges.readBuffer);
    cursors->firstStretches.reserve(ranges.firstRuns);
    cursors->secondStretches.reserve(secondRuns);
    merge->cursors.push_back(std::move(cursors));
  }
  return merge;
}

void MergeRunRanges(ComparisonRun& run, RunRangeMerge& merge) {
  const RunRanges& ranges = merge.ranges;
  ClassifyRangesInOrder(run, *merge.schedule, [&](std::size_t k, RangeOutput& output) {
    std::unique_ptr<RangeCursors> cursors;
    {
      const std::lock_guard<std::mutex> guard(merge.lock);
      cursors = std::move(merge.cursors.back());
      merge.cursors.pop_back();
    }
    cursors->firstStretches.clear();
    cursors->secondStretches.clear();
    for (std::size_t r = 0; r < ranges.runs.size(); ++r) {
      // Every run has its stretch, empty or not, so that reader r reads run r, whose longest line
      // its buffer has the room for.
      const std::vector<std::uint64_t>& bounds = ranges.bounds[r];
      (r < ranges.firstRuns ? cursors->firstStretches : cursors->secondStretches)
          .push_back({ranges.runs[r], bounds[k], bounds[k + 1]});
    }
    OpenRunCursor(cursors->first, cursors->firstStretches, ranges.readBuffer);
    OpenRunCursor(cursors->second, cursors->secondStretches, ranges.readBuffer);
    ClassifyLines(cursors->first, cursors->second, output);
    CloseRunCursor(cursors->first);
    CloseRunCursor(cursors->second);
    const std::lock_guard<std::mutex> guard(merge.lock);
    merge.cursors.push_back(std::move(cursors));
  });
}
