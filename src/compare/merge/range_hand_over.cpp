#include "compare/merge/range_hand_over.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/progress.h"
#include "base/worker_pool.h"

namespace {

// A range that gave up waiting for its turn, as the merge failed elsewhere; that failure is the one
// reported. Raised from deep in the range's walk (among the copies of one line, say) and caught
// where the range began, in WorkOnRanges: it unwinds the walk without reading on, and without a
// failure of its own that could come to the pool before the one that stopped the merge.
struct RangeAbandoned {};

// The outputs that can be in use at once: one a thread being classified, and those that wait.
std::size_t OutputsInUse(std::size_t waiting) { return waiting + ThreadCount(); }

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

bool TakeChunk(OutputChunks& chunks, std::uint32_t& chunk) {
  const std::lock_guard<std::mutex> guard(chunks.lock);
  if (chunks.free.empty()) return false;
  chunk = chunks.free.back();
  chunks.free.pop_back();
  return true;
}

// Writes the rows that the output holds and empties it, giving its chunks back.
void WriteAndEmpty(ComparisonRun& run, RangeOutput& output) {
  OutputChunks& chunks = output.schedule->chunks;
  // A row's chunks go out in gathered writes of up to this many.
  constexpr std::size_t kGathered = 64;
  // The lines merged; a line of the same values stands for one line of each input.
  std::uint64_t merged = output.counts[kSameValues];
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    HeldRow& held = output.rows[row];
    std::string_view pieces[kGathered];
    for (std::size_t c = 0; c < held.chunks.size();) {
      std::size_t count = 0;
      for (; count < kGathered && c < held.chunks.size(); ++count, ++c) {
        const std::size_t size = c + 1 == held.chunks.size() ? held.lastUsed : kChunkBytes;
        pieces[count] = std::string_view(ChunkOf(output, held.chunks[c]), size);
      }
      run.results[row].writer.WritePieces(std::span<const std::string_view>(pieces, count));
    }
    run.results[row].count += output.counts[row];
    merged += output.counts[row];
  }
  {
    const std::lock_guard<std::mutex> guard(chunks.lock);
    for (HeldRow& held : output.rows) {
      chunks.free.insert(chunks.free.end(), held.chunks.begin(), held.chunks.end());
      held.chunks.clear();
      held.lastUsed = 0;
    }
  }
  AddProgress(ProgressPhase::kMerging, merged);
  output.counts.fill(0);
  output.held = 0;
}

// Waits for the range's turn where it has not come yet, and writes what the output holds.
void WriteHeldLines(RangeOutput& output) {
  RangeSchedule& schedule = *output.schedule;
  if (!output.writing) {
    std::unique_lock<std::mutex> held(schedule.lock);
    schedule.moved.wait(held, [&] {
      return schedule.failed || (schedule.nextToWrite == output.index && !schedule.writing);
    });
    if (schedule.failed) throw RangeAbandoned{};
    schedule.writing = true;
    output.writing = true;
  }
  WriteAndEmpty(*schedule.run, output);
}

// Writes the output whose turn it is with the lock let go, keeps its memory for the ranges to
// come and passes the turn on.
void WriteTurn(RangeSchedule& schedule, std::unique_lock<std::mutex>& held, RangeOutput& output) {
  held.unlock();
  WriteAndEmpty(*schedule.run, output);
  held.lock();
  schedule.spare.push_back(std::move(output));
  ++schedule.nextToWrite;
  schedule.moved.notify_all();
}

// Writes every finished range whose turn has come, while this thread holds the writing.
void WriteFinishedRanges(RangeSchedule& schedule, std::unique_lock<std::mutex>& held) {
  while (!schedule.failed && schedule.nextToWrite < schedule.finished.size() &&
         schedule.finished[schedule.nextToWrite]) {
    RangeOutput ready = std::move(*schedule.finished[schedule.nextToWrite]);
    schedule.finished[schedule.nextToWrite].reset();
    WriteTurn(schedule, held, ready);
  }
  schedule.writing = false;
}

// Keeps the range's output, and writes every range whose turn has come, unless another thread
// is writing already: that one writes it.
void FinishRange(RangeSchedule& schedule, RangeOutput&& output) {
  std::unique_lock<std::mutex> held(schedule.lock);
  if (output.writing) {
    // Its turn came while it was classified: it holds the writing, and the rest goes out now.
    WriteTurn(schedule, held, output);
    WriteFinishedRanges(schedule, held);
    return;
  }
  if (schedule.failed) return;
  schedule.finished[output.index] = std::move(output);
  if (schedule.writing) return;
  schedule.writing = true;
  WriteFinishedRanges(schedule, held);
}

void WorkOnRanges(RangeSchedule& schedule, const ClassifyRange& classify) {
  FailureMark mark{schedule};
  const std::size_t count = schedule.finished.size();
  while (true) {
    RangeOutput output;
    {
      std::unique_lock<std::mutex> held(schedule.lock);
      schedule.moved.wait(held, [&schedule, count] {
        return schedule.failed || schedule.nextRange >= count ||
               schedule.nextRange < schedule.nextToWrite + schedule.ahead;
      });
      if (schedule.failed || schedule.nextRange >= count) break;
      output = std::move(schedule.spare.back());
      schedule.spare.pop_back();
      output.index = schedule.nextRange++;
    }
    output.writing = false;
    try {
      classify(output.index, output);
    } catch (const RangeAbandoned&) {
      break;
    }
    FinishRange(schedule, std::move(output));
  }
  mark.done = true;
}

}  // namespace

char* ChunkOf(const RangeOutput& output, std::uint32_t chunk) {
  return output.schedule->chunks.bytes.get() + std::size_t{chunk} * kChunkBytes;
}

void HoldLine(RangeOutput& output, std::size_t row, std::string_view line) {
  HeldRow& to = output.rows[row];
  // The line's bytes and then its line end, as far as the chunks hold them.
  std::string_view parts[] = {line, kLineEnd};
  for (std::size_t p = 0; p < 2; ++p) {
    while (!parts[p].empty()) {
      if (to.chunks.empty() || to.lastUsed == kChunkBytes) {
        std::uint32_t chunk = 0;
        const bool room = output.held < output.limit && to.chunks.size() < to.chunks.capacity();
        if (!room || !TakeChunk(output.schedule->chunks, chunk)) {
          WriteHeldLines(output);
          // Its turn has come: what no chunk can hold goes straight to the file.
          if (!TakeChunk(output.schedule->chunks, chunk)) {
            LineWriter& writer = output.schedule->run->results[row].writer;
            for (; p < 2; ++p) writer.WriteBytes(parts[p]);
            return;
          }
        }
        to.chunks.push_back(chunk);
        to.lastUsed = 0;
      }
      const std::size_t take = std::min(parts[p].size(), kChunkBytes - to.lastUsed);
      std::memcpy(ChunkOf(output, to.chunks.back()) + to.lastUsed, parts[p].data(), take);
      to.lastUsed += take;
      output.held += take;
      parts[p].remove_prefix(take);
    }
  }
}

RangeSchedule::RangeSchedule(std::size_t count, std::size_t limit, std::size_t heldBytes,
                             std::size_t waiting)
    : ahead(waiting * ThreadCount()), finished(count) {
  const std::size_t outputs = OutputsInUse(ahead);
  // Each output's share of the chunks, and a chunk a row more for the part of one that each row
  // leaves unfilled; all of them within what the outputs may hold together. An output that finds
  // none left waits for its turn, and then needs none.
  const std::size_t rowChunks = (limit + kChunkBytes - 1) / kChunkBytes + 1;
  const std::size_t total = std::min(outputs * (rowChunks + kResultFiles.size() - 1),
                                     std::max(heldBytes / kChunkBytes, outputs));
  chunks.bytes = std::make_unique_for_overwrite<char[]>(total * kChunkBytes);
  chunks.free.reserve(total);
  for (std::size_t c = total; c > 0; --c) chunks.free.push_back(static_cast<std::uint32_t>(c - 1));
  spare.resize(outputs);
  for (RangeOutput& output : spare) {
    output.limit = limit;
    output.schedule = this;
    for (HeldRow& row : output.rows) row.chunks.reserve(rowChunks);
  }
}

void ClassifyRangesInOrder(ComparisonRun& run, RangeSchedule& schedule,
                           const ClassifyRange& classify) {
  schedule.run = &run;
  TaskGroup group;
  for (std::size_t i = 0; i < ThreadCount(); ++i) {
    RunTask(group, [&schedule, &classify] { WorkOnRanges(schedule, classify); });
  }
  WaitFor(group);
}
