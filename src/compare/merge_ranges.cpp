#include "compare/merge_ranges.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/progress.h"
#include "base/worker_pool.h"
#include "compare/classify_lines.h"
#include "compare/line_cursor.h"
#include "compare/result_files.h"

// The steps, from the top:
//   SplitIntoRanges  cuts both lists at the same values, found by binary search;
//   WorkOnRanges     takes the ranges in rising order, one at a time a thread, and classifies
//                    each into a RangeOutput;
//   HandOver         writes the finished ranges to the result files strictly in order, one
//                    thread at a time, and lets a thread go ahead only while the ranges held
//                    waiting for their turn stay few (kRangesAhead a thread).

namespace {

// A range pays for its own buffers and hand-over only when it holds this many lines at least.
constexpr std::size_t kRangeLines = 16384;
// About the bytes of output a range is cut for: with kRangesAhead ranges a thread waiting to be
// written, beside one a thread being classified, and buffers that grow to at most twice what
// they hold, all threads' buffers stay within 2 MiB a thread.
constexpr std::uint64_t kRangeBytes = 512 << 10;
constexpr std::size_t kRangesAhead = 1;

// The first line of the list that is not lower than the line of entry.
std::size_t LowerBound(const LineList& list, const LineEntry& entry, std::string_view line) {
  std::size_t low = 0;
  std::size_t high = list.count();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (CompareEntryLines(list.entries[middle], entry, list.line(middle), line) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

using Cut = std::pair<std::size_t, std::size_t>;  // where a range begins in each list

// Cuts at the values of cutsPerList evenly spaced lines of the list.
void AddCuts(const LineList& from, const LineList& first, const LineList& second,
             std::size_t cutsPerList, std::vector<Cut>& cuts) {
  for (std::size_t i = 1; i < cutsPerList; ++i) {
    const std::size_t at = from.count() * i / cutsPerList;
    if (at == 0 || at >= from.count()) continue;
    const LineEntry& entry = from.entries[at];
    const std::string_view line = from.line(at);
    cuts.emplace_back(LowerBound(first, entry, line), LowerBound(second, entry, line));
  }
}

// What one range gives each result file, and its counts.
struct RangeOutput {
  std::array<std::string, kResultFiles.size()> bytes;
  std::array<std::int64_t, kResultFiles.size()> counts{};

  void put(std::size_t row, const LineEntry&, std::string_view line) {
    std::string& to = bytes[row];
    to.append(line.data(), line.size());
    to.append("\r\n", 2);
    ++counts[row];
  }
};

struct RangeSchedule {
  RangeSchedule(const std::vector<MergeRange>& all, std::size_t waiting)
      : ranges(all), ahead(waiting), finished(all.size()) {}

  const std::vector<MergeRange>& ranges;
  std::size_t ahead;  // ranges that may wait for their turn to be written
  std::mutex lock;
  std::condition_variable moved;  // a range was written, or the merge failed
  std::size_t nextRange = 0;      // the next range to classify
  std::size_t nextToWrite = 0;
  bool writing = false;  // a thread is writing; stays set when its write fails
  bool failed = false;
  std::vector<std::optional<RangeOutput>> finished;
};

// Marks the merge failed when a thread leaves its work by a failure, so that the others stop
// and nothing more is written; the failure itself travels on through the pool.
struct FailureMark {
  RangeSchedule& schedule;
  bool done = false;
  ~FailureMark() {
    if (done) return;
    {
      std::lock_guard<std::mutex> guard(schedule.lock);
      schedule.failed = true;
    }
    schedule.moved.notify_all();
  }
};

void WriteRange(ComparisonRun& run, const RangeOutput& output) {
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    kResultFiles[row].writer(run).writeBytes(output.bytes[row]);
    kResultFiles[row].count(run) += output.counts[row];
  }
}

// Keeps the range's output, and writes every range whose turn has come, unless another thread
// is writing already: that one writes it.
void HandOver(ComparisonRun& run, RangeSchedule& schedule, std::size_t index,
              RangeOutput&& output) {
  std::unique_lock<std::mutex> held(schedule.lock);
  if (schedule.failed) return;
  schedule.finished[index] = std::move(output);
  if (schedule.writing) return;
  schedule.writing = true;
  while (!schedule.failed && schedule.nextToWrite < schedule.finished.size() &&
         schedule.finished[schedule.nextToWrite]) {
    const RangeOutput ready = std::move(*schedule.finished[schedule.nextToWrite]);
    schedule.finished[schedule.nextToWrite].reset();
    const MergeRange& range = schedule.ranges[schedule.nextToWrite];
    held.unlock();
    WriteRange(run, ready);
    AddProgress(MergedInputBytes(
        run, (range.firstEnd - range.firstBegin) + (range.secondEnd - range.secondBegin)));
    held.lock();
    ++schedule.nextToWrite;
    schedule.moved.notify_all();
  }
  schedule.writing = false;
}

void WorkOnRanges(ComparisonRun& run, RangeSchedule& schedule) {
  FailureMark mark{schedule};
  const std::size_t count = schedule.ranges.size();
  while (true) {
    std::size_t index = 0;
    {
      std::unique_lock<std::mutex> held(schedule.lock);
      schedule.moved.wait(held, [&schedule, count] {
        return schedule.failed || schedule.nextRange >= count ||
               schedule.nextRange < schedule.nextToWrite + schedule.ahead;
      });
      if (schedule.failed || schedule.nextRange >= count) break;
      index = schedule.nextRange++;
    }
    const MergeRange& range = schedule.ranges[index];
    LineCursor first = CursorOver(run.first.lines, range.firstBegin, range.firstEnd);
    LineCursor second = CursorOver(run.second.lines, range.secondBegin, range.secondEnd);
    RangeOutput output;
    ClassifyLines(first, second, output);
    HandOver(run, schedule, index, std::move(output));
  }
  mark.done = true;
}

}  // namespace

std::vector<MergeRange> SplitIntoRanges(const LineList& first, const LineList& second,
                                        std::size_t threads) {
  const std::size_t lines = first.count() + second.count();
  const std::uint64_t bytes = first.textSize + second.textSize + 2 * std::uint64_t{lines};
  std::size_t wanted = std::max<std::size_t>(4 * threads, bytes / kRangeBytes);
  wanted = std::min(wanted, lines / kRangeLines);
  if (threads <= 1 || wanted <= 1) {
    return {MergeRange{0, first.count(), 0, second.count()}};
  }
  std::vector<Cut> cuts = {{0, 0}, {first.count(), second.count()}};
  AddCuts(first, first, second, wanted, cuts);
  AddCuts(second, first, second, wanted, cuts);
  // Both places rise with the value cut at, so the cuts order as their values do.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<MergeRange> ranges;
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    ranges.push_back({cuts[i - 1].first, cuts[i].first, cuts[i - 1].second, cuts[i].second});
  }
  return ranges;
}

std::uint64_t MergedInputBytes(const ComparisonRun& run, std::uint64_t lines) {
  const std::uint64_t allLines = run.first.lines.count() + run.second.lines.count();
  if (allLines == 0) return 0;
  const std::uint64_t allBytes = run.first.lines.textSize + run.second.lines.textSize;
  return static_cast<std::uint64_t>(static_cast<double>(lines) * static_cast<double>(allBytes) /
                                    static_cast<double>(allLines));
}

void MergeRanges(ComparisonRun& run, const std::vector<MergeRange>& ranges) {
  const std::size_t threads = ThreadCount();
  RangeSchedule schedule(ranges, kRangesAhead * threads);
  TaskGroup group;
  for (std::size_t i = 0; i < threads; ++i) {
    RunTask(group, [&run, &schedule] { WorkOnRanges(run, schedule); });
  }
  WaitFor(group);
}
