#include "compare/run_cursor.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/progress.h"

namespace {

// Where the buffer's bytes that are still needed begin: the line before the current one, which
// may still be compared, and everything after it.
std::size_t KeptFrom(const RunReader& reader) {
  if (reader.passed.data() == nullptr) return reader.next;
  return std::min(reader.next,
                  static_cast<std::size_t>(reader.passed.data() - reader.buffer.get()));
}

// Moves the bytes still needed to the front, grows the buffer when they fill it, and reads on.
void RefillReader(RunReader& reader) {
  const std::size_t kept = KeptFrom(reader);
  const std::size_t passedAt =
      reader.passed.data() == nullptr
          ? 0
          : static_cast<std::size_t>(reader.passed.data() - reader.buffer.get()) - kept;
  const std::size_t bytes = reader.filled - kept;
  if (bytes == reader.capacity) {
    // A line longer than the buffer: twice the room, and the bytes already there moved along.
    auto larger = std::make_unique_for_overwrite<char[]>(reader.capacity * 2);
    std::memcpy(larger.get(), reader.buffer.get() + kept, bytes);
    reader.buffer = std::move(larger);
    reader.capacity *= 2;
  } else if (kept > 0) {
    std::memmove(reader.buffer.get(), reader.buffer.get() + kept, bytes);
  }
  if (reader.passed.data() != nullptr) {
    reader.passed = {reader.buffer.get() + passedAt, reader.passed.size()};
  }
  reader.next -= kept;
  reader.filled = bytes;
  const std::uint64_t left = reader.end - reader.offset;
  const std::size_t room = reader.capacity - reader.filled;
  const std::size_t want = left < room ? static_cast<std::size_t>(left) : room;
  std::size_t got = 0;
  if (auto error = platform::ReadTemporaryPiece(
          reader.run->file, reader.offset,
          std::span<char>(reader.buffer.get() + reader.filled, want), got)) {
    RaiseTemporaryFailure(*error);
  }
  // A run that gives fewer bytes than were written to it cannot be merged as it stands.
  if (got < want) RaiseTemporaryFailure(platform::SystemError{});
  reader.offset += got;
  reader.filled += got;
  AddProgress(got);
}

// Takes the reader's next line, keeping the one before readable.
void AdvanceReader(RunReader& reader) {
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
    RefillReader(reader);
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

// A buffer of at least the capacity, a spare one where the pool has one.
SpareBuffer TakeBuffer(ReadBufferPool* pool, std::size_t capacity) {
  if (pool != nullptr) {
    const std::lock_guard<std::mutex> guard(pool->lock);
    std::vector<SpareBuffer>& spares = pool->spares;
    for (std::size_t i = spares.size(); i > 0; --i) {
      if (spares[i - 1].capacity >= capacity) {
        SpareBuffer buffer = std::move(spares[i - 1]);
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i - 1));
        return buffer;
      }
    }
  }
  return {std::make_unique_for_overwrite<char[]>(capacity), capacity};
}

}  // namespace

std::vector<RunStretch> WholeRuns(std::span<const RunFile> runs) {
  std::vector<RunStretch> stretches;
  for (const RunFile& run : runs) stretches.push_back({&run, 0, run.size});
  return stretches;
}

void OpenRunCursor(RunCursor& cursor, std::span<const RunStretch> stretches,
                   std::size_t bufferBytes, ReadBufferPool* pool) {
  cursor.readers.resize(stretches.size());
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    RunReader& reader = cursor.readers[i];
    reader.run = stretches[i].run;
    reader.offset = stretches[i].begin;
    reader.end = stretches[i].end;
    SpareBuffer buffer = TakeBuffer(pool, std::max<std::size_t>(bufferBytes, 1));
    reader.buffer = std::move(buffer.bytes);
    reader.capacity = buffer.capacity;
  }
  for (std::size_t i = 0; i < cursor.readers.size(); ++i) {
    AdvanceReader(cursor.readers[i]);
    if (cursor.readers[i].exhausted) continue;
    cursor.heap.push_back(i);
    std::push_heap(cursor.heap.begin(), cursor.heap.end(),
                   [&cursor](std::size_t a, std::size_t b) { return IsLower(cursor, b, a); });
  }
  cursor.exhausted = cursor.heap.empty();
}

void AdvanceLine(RunCursor& cursor) {
  if (cursor.exhausted) return;
  if (cursor.started) {
    const std::size_t top = cursor.heap.front();
    AdvanceReader(cursor.readers[top]);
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

void CloseRunCursor(RunCursor& cursor, ReadBufferPool& pool) {
  {
    const std::lock_guard<std::mutex> guard(pool.lock);
    for (RunReader& reader : cursor.readers) {
      if (pool.spares.size() < kSparesKept) {
        pool.spares.push_back({std::move(reader.buffer), reader.capacity});
      }
    }
  }
  cursor.readers.clear();
  cursor.heap.clear();
  cursor.exhausted = true;
}
