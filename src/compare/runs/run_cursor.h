// A cursor over the sorted runs of an input: the runs are read through buffers of their own and
// merged into one rising sequence of lines, which the merge walks past repeated lines as it walks
// a list in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "compare/lines/line_entry.h"
#include "compare/runs/run_file.h"

// A stretch of a run: the bytes [begin, end), which begin and end at line starts.
struct RunStretch {
  const RunFile* run = nullptr;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// One run as it is read: its lines are taken one at a time from a buffer that is refilled with
// the text of its blocks. The line taken before the current one stays readable until the next is
// taken.
struct RunReader {
  const RunFile* run = nullptr;
  std::size_t block = 0;     // the next block to read
  std::uint64_t offset = 0;  // the next byte of the text to read
  std::uint64_t end = 0;     // where its stretch ends
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t next = 0;     // where the next line begins in the buffer
  std::size_t filled = 0;   // the bytes of the buffer that hold the run's text
  std::string_view line;    // the current line
  std::string_view passed;  // the line before it
  bool exhausted = false;
};

// Room for one block's packed bytes, and for one block's text where only part of it is wanted;
// shared by the readers of a cursor, which read one at a time.
struct BlockRoom {
  std::unique_ptr<char[]> staging;
  std::unique_ptr<char[]> text;
  std::size_t size = 0;
};

struct RunCursor {
  std::vector<RunReader> readers;
  std::vector<std::size_t> heap;  // the readers with a current line, the lowest line on top
  std::size_t lastTaken = 0;      // the reader whose line was current before the latest step
  bool started = false;
  std::string_view current;  // the line taken last
  bool exhausted = false;    // no current line any more; never cleared
  BlockRoom room;
};

// A cursor over the stretches of runs, each read through a buffer of about bufferBytes with the
// room for its run's longest line (RunReaderBytes), so that no buffer grows once the cursor is
// open. A cursor opened again keeps the buffers it has where they are large enough, so that a
// merge in ranges that reuses its cursors, reader i for stretches of run i, allocates nothing
// once they are made. Raises RunFailure when a run cannot be read. The runs must stay where they
// are while the cursor reads them.
void OpenRunCursor(RunCursor& cursor, std::span<const RunStretch> stretches,
                   std::size_t bufferBytes);

// Makes the buffers of a cursor for stretches of the runs, reader i for run i, without reading
// anything yet.
void ReserveRunCursor(RunCursor& cursor, std::span<const RunFile* const> runs,
                      std::size_t bufferBytes);

// The bytes that readers of the runs take for their long lines beyond their buffers of
// bufferBytes.
std::uint64_t LongLineRoom(std::span<const RunFile* const> runs, std::size_t bufferBytes);

// Ends the cursor's walk; its buffers stay for the next open.
void CloseRunCursor(RunCursor& cursor);

// The whole of each run.
std::vector<RunStretch> WholeRuns(std::span<const RunFile> runs);

// Takes the next line into current, or marks the cursor exhausted.
void AdvanceLine(RunCursor& cursor);

// The line that was current before the latest step.
inline std::string_view PreviousLine(const RunCursor& cursor) {
  return cursor.readers[cursor.lastTaken].passed;
}

// Moves current to the next different line, handing the cursor to repeat(cursor) at each further
// copy of the old one. Raises RunFailure where the lines fall: runs that were written in order
// and read back so are damaged.
template <typename Repeat>
void NextDistinctLine(RunCursor& cursor, Repeat repeat) {
  if (cursor.exhausted) return;
  if (!cursor.started) {
    AdvanceLine(cursor);
    return;
  }
  while (true) {
    AdvanceLine(cursor);
    if (cursor.exhausted) return;
    // After a repeat, the line before is that repeat: equal to the old line, and still readable.
    const int order = CompareLines(cursor.current, PreviousLine(cursor));
    if (order > 0) return;
    if (order < 0) RaiseDamagedRun();
    repeat(cursor);
  }
}

// CompareLines of the current lines of two cursors that are not exhausted.
inline int CompareCurrentLines(const RunCursor& a, const RunCursor& b) {
  return CompareLines(a.current, b.current);
}
