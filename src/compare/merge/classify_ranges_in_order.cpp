#include "compare/merge/classify_ranges_in_order.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/progress.h"
#include "base/worker_pool.h"

// The steps, in the order they run:
// - ClassifyRangesInOrder hands WorkOnRanges to every thread of the pool and waits for them.
// - WorkOnRanges waits (moved) until the next range lies fewer than ahead ranges past the oldest
//   one not yet written to every file, takes a spare output, classifies the range into it and
//   gives it to FinishRange; then takes the next range, until none is left.
// - FinishRange keeps the finished output for its turn, or, where the output holds the writing of
//   every file already (below), writes the rest of it, passes every file's turn to the next range
//   and gives the output back as a spare. Either way it goes on with WriteReadyRows.
// - WriteReadyRows takes, one file at a time, the writing of a file that no thread writes and
//   whose next range is finished (ReadyRow), writes that range and every finished one after it to
//   that file with the lock let go (WriteRow), passes the file's turn on, and calls
//   CountWrittenRanges; until no file is left with a finished range whose turn has come.
// - CountWrittenRanges moves the count of ranges written to every file on, gives their outputs
//   back as spares, and wakes a waiting thread for each (moved).
// The overflow path, for a range whose lines pass its output's limit (the many copies of one line):
// - Put copies a line into its row's last chunk, and where it does not fit calls HoldLine.
// - HoldLine takes chunks from the pool (TakeChunk) while the output is below its limit. Where it
//   is full, or the pool empty, it calls WriteHeldLines, and what no chunk can hold then goes
//   straight to the file.
// - WriteHeldLines waits (turned) for the range's turn in every file, takes the writing of all of
//   them, and writes what the output holds (WriteEveryRow); from then on the output writes
//   whenever it is full, and FinishRange writes its rest.
// A thread that leaves by a failure marks the merge failed (FailureMark): the waits end, and a
// range waiting in WriteHeldLines unwinds to WorkOnRanges by RangeAbandoned.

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
    schedule.turned.notify_all();
  }
};

bool TakeChunk(OutputChunks& chunks, std::uint32_t& chunk) {
  const std::lock_guard<std::mutex> guard(chunks.lock);
  if (chunks.free.empty()) return false;
  chunk = chunks.free.back();
  chunks.free.pop_back();
  return true;
}

// Writes what the output holds for one result file and empties that row, giving its chunks
// back. Threads may write different rows of one output at once: each touches its row alone.
void WriteRow(ComparisonRun& run, RangeOutput& output, std::size_t row) {
  OutputChunks& chunks = output.schedule->chunks;
  // A row's chunks go out in gathered writes of up to this many.
  constexpr std::size_t kGathered = 64;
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
  {
    const std::lock_guard<std::mutex> guard(chunks.lock);
    chunks.free.insert(chunks.free.end(), held.chunks.begin(), held.chunks.end());
  }
  held.chunks.clear();
  held.lastUsed = 0;
  run.results[row].count += output.counts[row];
  // A line of the same values stands for one line of each input.
  AddProgress(ProgressPhase::kMerging, output.counts[row] * (row == kSameValues ? 2 : 1));
  output.counts[row] = 0;
}

// The bytes of the lines a row holds.
std::uint64_t RowBytes(const HeldRow& row) {
  return row.chunks.empty() ? 0 : (row.chunks.size() - 1) * kChunkBytes + row.lastUsed;
}

// Writes every row of an output that holds the writing of every file.
void WriteEveryRow(RangeOutput& output) {
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    WriteRow(*output.schedule->run, output, row);
  }
  output.held = 0;
}

// Whether the range may be written to every file now: each file's turn has come to it, and no
// other thread writes any of them.
bool TurnInEveryFile(const RangeSchedule& schedule, std::size_t index) {
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    if (schedule.nextToWrite[row] != index || schedule.writing[row]) return false;
  }
  return true;
}

// Waits for the range's turn in every file where it has not come yet, takes the writing of all of
// them, and writes what the output holds.
void WriteHeldLines(RangeOutput& output) {
  RangeSchedule& schedule = *output.schedule;
  if (!output.writing) {
    std::unique_lock<std::mutex> held(schedule.lock);
    schedule.turned.wait(
        held, [&] { return schedule.failed || TurnInEveryFile(schedule, output.index); });
    if (schedule.failed) throw RangeAbandoned{};
    schedule.writing.fill(true);
    output.writing = true;
  }
  WriteEveryRow(output);
}

// Under the lock: moves the count of ranges written to every file on, puts the memory of those
// ranges back for the ranges to come, and lets as many threads go on to new ones.
void CountWrittenRanges(RangeSchedule& schedule) {
  const std::size_t before = schedule.written;
  schedule.written = *std::min_element(schedule.nextToWrite.begin(), schedule.nextToWrite.end());
  for (std::size_t i = before; i < schedule.written; ++i) {
    if (!schedule.finished[i]) continue;  // an output that held the writing went back already
    RangeOutput& output = *schedule.finished[i];
    output.held = 0;
    schedule.spare.push_back(std::move(output));
    schedule.finished[i].reset();
  }
  // Each range written lets one thread take a new one; only those are woken.
  for (std::size_t i = before; i < schedule.written && i < before + ThreadCount(); ++i) {
    schedule.moved.notify_one();
  }
}

// A file whose next range is finished and that no thread writes, if any.
std::optional<std::size_t> ReadyRow(const RangeSchedule& schedule) {
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    const std::size_t next = schedule.nextToWrite[row];
    if (!schedule.writing[row] && next < schedule.finished.size() && schedule.finished[next]) {
      return row;
    }
  }
  return std::nullopt;
}

// Writes, file by file, the finished ranges whose turn has come in that file, while no other
// thread writes it, until no file is left with such a range. The ranges stay in place while they
// are written: one goes back only once every file has it.
void WriteReadyRows(RangeSchedule& schedule, std::unique_lock<std::mutex>& held) {
  while (!schedule.failed) {
    const std::optional<std::size_t> ready = ReadyRow(schedule);
    if (!ready) return;
    const std::size_t row = *ready;
    schedule.writing[row] = true;
    const std::size_t begin = schedule.nextToWrite[row];
    std::size_t end = begin;
    std::uint64_t bytes = 0;
    for (; end < schedule.finished.size() && schedule.finished[end]; ++end) {
      bytes += RowBytes(schedule.finished[end]->rows[row]);
    }
    held.unlock();
    // The blocks set aside for the file reach no farther than these lines: those of the last
    // ranges then leave none past its end.
    schedule.run->results[row].writer.ExpectBytes(bytes);
    for (std::size_t i = begin; i < end; ++i) WriteRow(*schedule.run, *schedule.finished[i], row);
    held.lock();
    schedule.writing[row] = false;
    schedule.nextToWrite[row] = end;
    CountWrittenRanges(schedule);
    schedule.turned.notify_all();
  }
}

// Keeps the range's output and writes every file whose turn has come to a finished range, where
// no other thread writes that file already.
void FinishRange(RangeSchedule& schedule, RangeOutput&& output) {
  if (output.writing) {
    // Its turn came in every file while it was classified: the rest of it goes out now.
    WriteEveryRow(output);
    std::unique_lock<std::mutex> held(schedule.lock);
    schedule.nextToWrite.fill(output.index + 1);
    schedule.writing.fill(false);
    output.writing = false;
    schedule.spare.push_back(std::move(output));
    CountWrittenRanges(schedule);
    schedule.turned.notify_all();
    WriteReadyRows(schedule, held);
    return;
  }
  std::unique_lock<std::mutex> held(schedule.lock);
  if (schedule.failed) return;
  schedule.finished[output.index] = std::move(output);
  WriteReadyRows(schedule, held);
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
               schedule.nextRange < schedule.written + schedule.ahead;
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
