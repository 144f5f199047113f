#include "compare/runs/run_cursor.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the buffer's bytes that are still needed begin: the line before the current one, which
// may still be compared, and everything after it.
std::size_t KeptFrom(const RunReader& reader) {
  if (reader.passed.data() == nullptr) return reader.next;
  return std::min(reader.next,
                  static_cast<std::size_t>(reader.passed.data() - reader.buffer.get()));
}

// Moves the bytes still needed to the front and reads on, whole blocks while they fit. The buffer
// has the room for the run's longest line (RunReaderBytes): where not even the next block's part
// fits beside the bytes still needed, the run holds a line longer than it was written with.
void RefillReader(RunReader& reader, BlockRoom& room) {
  const std::size_t kept = KeptFrom(reader);
  const std::size_t passedAt =
      reader.passed.data() == nullptr
          ? 0
          : static_cast<std::size_t>(reader.passed.data() - reader.buffer.get()) - kept;
  const std::size_t bytes = reader.filled - kept;
  if (kept > 0) std::memmove(reader.buffer.get(), reader.buffer.get() + kept, bytes);
  reader.next -= kept;
  reader.filled = bytes;
  const RunFile& run = *reader.run;
  const std::size_t before = reader.filled;
  while (reader.offset < reader.end) {
    const RunBlock& block = run.blocks[reader.block];
    const std::size_t skip = static_cast<std::size_t>(reader.offset - block.start);
    const std::size_t take =
        static_cast<std::size_t>(std::min(block.start + block.size, reader.end) - reader.offset);
    if (reader.capacity - reader.filled < block.size) {
      if (reader.filled > before) break;  // the lines read so far come first
      RaiseDamagedRun();
    }
    char* const at = reader.buffer.get() + reader.filled;
    if (take == block.size) {
      ReadRunBlock(run, reader.block, at, room.staging.get());
    } else {
      ReadRunBlock(run, reader.block, room.text.get(), room.staging.get());
      std::memcpy(at, room.text.get() + skip, take);
    }
    reader.offset += take;
    reader.filled += take;
    ++reader.block;
  }
  if (reader.passed.data() != nullptr) {
    reader.passed = {reader.buffer.get() + passedAt, reader.passed.size()};
  }
}

// Takes the reader's next line, keeping the one before readable.
void AdvanceReader(RunReader& reader, BlockRoom& room) {
  reader.passed = reader.line;
  while (true) {
    const char* const at = reader.buffer.get() + reader.next;
    const auto* const end =
        static_cast<const char*>(std::memchr(at, '\n', reader.filled - reader.next));
    if (end != nullptr) {
      reader.line = {at, static_cast<std::size_t>(end - at)};
      reader.next += reader.line.size() + 1;
      return;
    }
    if (reader.offset == reader.end) {
      reader.exhausted = true;
      return;
    }
    RefillReader(reader, room);
  }
}

bool IsLower(const RunCursor& cursor, std::size_t a, std::size_t b) {
  return CompareLines(cursor.readers[a].line, cursor.readers[b].line) < 0;
}

// Lets the reader at the top sink to its place.
void SiftDown(RunCursor& cursor) {
  std::vector<std::size_t>& heap = cursor.heap;
  std::size_t at = 0;
  while (true) {
    const std::size_t left = 2 * at + 1;
    if (left >= heap.size()) return;
    std::size_t lower = left;
    if (left + 1 < heap.size() && IsLower(cursor, heap[left + 1], heap[left])) lower = left + 1;
    if (!IsLower(cursor, heap[lower], heap[at])) return;
    std::swap(heap[at], heap[lower]);
    at = lower;
  }
}

// Gives the buffer at least the capacity, keeping the one it has where that is large enough.
void EnsureBuffer(std::unique_ptr<char[]>& buffer, std::size_t& size, std::size_t capacity) {
  if (size >= capacity) return;
  buffer = std::make_unique_for_overwrite<char[]>(capacity);
  size = capacity;
}

// Gives the cursor a reader for each run, with the room for the run's longest line, and the room
// for the largest block of them.
template <typename RunOf>
void ReserveReaders(RunCursor& cursor, std::size_t readers, RunOf runOf, std::size_t bufferBytes) {
  if (cursor.readers.size() < readers) cursor.readers.resize(readers);
  cursor.heap.reserve(readers);
  std::size_t blockBytes = 1;
  for (std::size_t i = 0; i < readers; ++i) {
    const RunFile& run = runOf(i);
    RunReader& reader = cursor.readers[i];
    EnsureBuffer(reader.buffer, reader.capacity,
                 RunReaderBytes(bufferBytes, run.blockBytes, run.longestLines));
    blockBytes = std::max(blockBytes, run.blockBytes);
  }
  if (cursor.room.size < blockBytes) {
    cursor.room.staging = std::make_unique_for_overwrite<char[]>(blockBytes);
    cursor.room.text = std::make_unique_for_overwrite<char[]>(blockBytes);
    cursor.room.size = blockBytes;
  }
}

}  // namespace

std::vector<RunStretch> WholeRuns(std::span<const RunFile> runs) {
  std::vector<RunStretch> stretches;
  for (const RunFile& run : runs) stretches.push_back({&run, 0, run.size});
  return stretches;
}

void ReserveRunCursor(RunCursor& cursor, std::span<const RunFile* const> runs,
                      std::size_t bufferBytes) {
  ReserveReaders(
      cursor, runs.size(), [runs](std::size_t i) -> const RunFile& { return *runs[i]; },
      bufferBytes);
}

std::uint64_t LongLineRoom(std::span<const RunFile* const> runs, std::size_t bufferBytes) {
  std::uint64_t bytes = 0;
  for (const RunFile* run : runs) {
    bytes += RunReaderBytes(bufferBytes, run->blockBytes, run->longestLines) -
             RunReaderBytes(bufferBytes, run->blockBytes, 0);
  }
  return bytes;
}

void OpenRunCursor(RunCursor& cursor, std::span<const RunStretch> stretches,
                   std::size_t bufferBytes) {
  ReserveReaders(
      cursor, stretches.size(),
      [stretches](std::size_t i) -> const RunFile& { return *stretches[i].run; }, bufferBytes);
  cursor.heap.clear();
  cursor.lastTaken = 0;
  cursor.started = false;
  cursor.current = {};
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    RunReader& reader = cursor.readers[i];
    reader.run = stretches[i].run;
    reader.offset = stretches[i].begin;
    reader.end = stretches[i].end;
    reader.block = reader.offset < reader.end ? FindRunBlock(*reader.run, reader.offset) : 0;
    reader.next = 0;
    reader.filled = 0;
    reader.line = {};
    reader.passed = {};
    reader.exhausted = false;
    AdvanceReader(reader, cursor.room);
    if (reader.exhausted) continue;
    cursor.heap.push_back(i);
    std::push_heap(cursor.heap.begin(), cursor.heap.end(),
                   [&cursor](std::size_t a, std::size_t b) { return IsLower(cursor, b, a); });
  }
  cursor.exhausted = cursor.heap.empty();
}

void CloseRunCursor(RunCursor& cursor) {
  cursor.heap.clear();
  cursor.exhausted = true;
}

void AdvanceLine(RunCursor& cursor) {
  if (cursor.exhausted) return;
  if (cursor.started) {
    const std::size_t top = cursor.heap.front();
    AdvanceReader(cursor.readers[top], cursor.room);
    cursor.lastTaken = top;
    if (cursor.readers[top].exhausted) {
      cursor.heap.front() = cursor.heap.back();
      cursor.heap.pop_back();
    }
    if (cursor.heap.empty()) {
      cursor.exhausted = true;
      return;
    }
    SiftDown(cursor);
  }
  cursor.started = true;
  cursor.current = cursor.readers[cursor.heap.front()].line;
}
