#include "compare/merge/range_hand_over.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/progress.h"
#include "base/worker_pool.h"

namespace {

struct RangeSchedule;

// A range that gave up waiting for its turn, as the merge failed elsewhere; that failure is the one
// reported.
struct RangeAbandoned {};

}  // namespace

struct RangeTurn {
  ComparisonRun& run;
  RangeSchedule& schedule;
  std::size_t index;
};

namespace {

struct RangeSchedule {
  RangeSchedule(std::size_t count, std::size_t waiting) : ahead(waiting), finished(count) {}

  std::size_t ahead;  // ranges that may wait for their turn to be written
  std::mutex lock;
  std::condition_variable moved;  // a range was written, or the merge failed
  std::size_t nextRange = 0;      // the next range to classify
  std::size_t nextToWrite = 0;
  bool writing = false;  // a thread is writing; stays set when its write fails
  bool failed = false;
  std::vector<std::optional<RangeOutput>> finished;
  std::vector<RangeOutput> spare;  // written, emptied, their memory kept for the ranges to come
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
  // The lines merged; a line of the same values stands for one line of each input.
  std::uint64_t merged = output.counts[kSameValues];
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    run.results[row].writer.writeBytes(output.bytes[row]);
    run.results[row].count += output.counts[row];
    merged += output.counts[row];
  }
  AddProgress(ProgressPhase::kMerging, merged);
}

// Writes the rows that the output holds and empties it, keeping its memory for what follows.
void WriteAndEmpty(ComparisonRun& run, RangeOutput& output) {
  WriteRange(run, output);
  for (std::string& row : output.bytes) row.clear();
  output.counts.fill(0);
  output.held = 0;
}

// Writes every finished range whose turn has come, while this thread holds the writing.
void WriteFinishedRanges(ComparisonRun& run, RangeSchedule& schedule,
                         std::unique_lock<std::mutex>& held) {
  while (!schedule.failed && schedule.nextToWrite < schedule.finished.size() &&
         schedule.finished[schedule.nextToWrite]) {
    RangeOutput ready = std::move(*schedule.finished[schedule.nextToWrite]);
    schedule.finished[schedule.nextToWrite].reset();
    held.unlock();
    WriteAndEmpty(run, ready);
    held.lock();
    schedule.spare.push_back(std::move(ready));
    ++schedule.nextToWrite;
    schedule.moved.notify_all();
  }
  schedule.writing = false;
}

// Keeps the range's output, and writes every range whose turn has come, unless another thread
// is writing already: that one writes it.
void HandOver(ComparisonRun& run, RangeSchedule& schedule, std::size_t index,
              RangeOutput&& output) {
  if (output.writing) {
    // Its turn came while it was classified: it holds the writing, and the rest goes out now.
    WriteAndEmpty(run, output);
    std::unique_lock<std::mutex> held(schedule.lock);
    ++schedule.nextToWrite;
    schedule.moved.notify_all();
    WriteFinishedRanges(run, schedule, held);
    return;
  }
  std::unique_lock<std::mutex> held(schedule.lock);
  if (schedule.failed) return;
  schedule.finished[index] = std::move(output);
  if (schedule.writing) return;
  schedule.writing = true;
  WriteFinishedRanges(run, schedule, held);
}

void WorkOnRanges(ComparisonRun& run, RangeSchedule& schedule, std::size_t limit,
                  const ClassifyRange& classify) {
  FailureMark mark{schedule};
  const std::size_t count = schedule.finished.size();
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
    RangeTurn turn{run, schedule, index};
    RangeOutput output;
    {
      std::lock_guard<std::mutex> guard(schedule.lock);
      if (!schedule.spare.empty()) {
        output = std::move(schedule.spare.back());
        schedule.spare.pop_back();
      }
    }
    output.writing = false;
    output.limit = limit;
    output.turn = &turn;
    try {
      classify(index, output);
    } catch (const RangeAbandoned&) {
      break;
    }
    HandOver(run, schedule, index, std::move(output));
  }
  mark.done = true;
}

}  // namespace

void WriteHeldLines(RangeOutput& output) {
  RangeTurn& turn = *output.turn;
  RangeSchedule& schedule = turn.schedule;
  if (!output.writing) {
    std::unique_lock<std::mutex> held(schedule.lock);
    schedule.moved.wait(held, [&] {
      return schedule.failed || (schedule.nextToWrite == turn.index && !schedule.writing);
    });
    if (schedule.failed) throw RangeAbandoned{};
    schedule.writing = true;
    output.writing = true;
  }
  WriteAndEmpty(turn.run, output);
}

void ClassifyRangesInOrder(ComparisonRun& run, std::size_t count, std::size_t limit,
                           std::size_t ahead, const ClassifyRange& classify) {
  const std::size_t threads = ThreadCount();
  RangeSchedule schedule(count, ahead * threads);
  TaskGroup group;
  for (std::size_t i = 0; i < threads; ++i) {
    RunTask(group,
            [&run, &schedule, limit, &classify] { WorkOnRanges(run, schedule, limit, classify); });
  }
  WaitFor(group);
}
