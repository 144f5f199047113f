// Writing a run: lines, each with its LF, gathered into blocks that are packed and written to
// the run's file. Several appenders may write one run at once, each a stretch of its lines: each
// takes the room for its packed blocks from the file's end as it writes them, and its blocks and
// keys are joined to the run's in the order of the text when all are done.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "compare/lines/line_list.h"
#include "compare/runs/block_codec.h"
#include "compare/runs/run_file.h"

// Whether runs are written packed: with 8 threads or more. Packing costs cores and saves about
// half the bytes a run writes and reads back: with many threads the disk is what a run waits for,
// and packing makes it faster; with few the cores are, and it makes it slower (the timings are in
// bench/RESULTS.md, under the inputs larger than the memory).
bool PacksRuns();

// What one appender writes through; kept by a thread for all the stretches it writes.
struct AppendBuffers {
  bool pack = PacksRuns();
  std::size_t blockBytes = 0;
  std::size_t packedBytes = 0;
  std::unique_ptr<char[]> block;   // the text of the block being filled
  std::unique_ptr<char[]> packed;  // packed blocks waiting to be written
  std::unique_ptr<PackTable> table;

  AppendBuffers(std::size_t blockBytes, std::size_t packedBytes);
};

// The blocks an appender has written, its text's starts counted from its first byte.
struct AppendedText {
  std::vector<RunBlock> blocks;
  std::vector<RunKey> keys;
  std::uint64_t size = 0;
  std::size_t longestLines = 0;  // two in a row with the LF between, as RunFile has it
};

struct RunAppender {
  const platform::TemporaryFile& file;
  std::atomic<std::uint64_t>& fileEnd;  // shared by every appender of the file
  AppendBuffers& buffers;
  std::size_t used = 0;          // text in the block being filled
  bool midLine = false;          // that block begins inside a line longer than a block
  std::size_t waiting = 0;       // the packed bytes not yet written
  std::size_t firstWaiting = 0;  // the first of the blocks that are among them
  std::size_t lineBefore = 0;    // the bytes of the line before the next one, where there is one
  AppendedText done;             // the blocks packed so far

  RunAppender(const platform::TemporaryFile& runFile, std::atomic<std::uint64_t>& end,
              AppendBuffers& through)
      : file(runFile), fileEnd(end), buffers(through) {}

  void Append(std::string_view line);
  // Packs and writes everything appended. Raises RunFailure when a write fails.
  void Finish();
};

// Appends the blocks and keys to the run's, their text following the run's so far.
void JoinAppended(RunFile& run, const AppendedText& text);

// Writes a sorted list as a new run of the input's runs, in blocks of blockBytes, its stretches
// by all the pool's threads. Raises RunFailure when the temporary file cannot be made or written.
void WriteRun(const LineList& sorted, std::size_t blockBytes, SortedRuns& runs);
