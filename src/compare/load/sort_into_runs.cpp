#include "compare/load/sort_into_runs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

#include "base/progress.h"
#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/lines/line_ends.h"
#include "compare/read/input_unchanged.h"
#include "compare/read/read_input.h"
#include "compare/runs/block_codec.h"
#include "compare/runs/combine_runs.h"
#include "compare/runs/run_appender.h"
#include "compare/runs/run_file.h"

namespace {

// Runs of large pieces are kept in blocks of the largest size; those of small pieces, which only
// a small memory budget gives, in smaller ones, so that reading them back stays within it.
std::size_t BlockBytesFor(const PiecePlan& plan) {
  return std::clamp(std::bit_floor(plan.bytes / 64), kRunPage, kLargestBlock);
}

// Where the piece's lines end when more of the text follows: after its last line end, where a CR
// at the very end is none yet (it may be the first half of a CR LF). Zero where no line of the
// piece ends in it.
std::size_t CutAfterLastLineEnd(const char* text, std::size_t size) {
  std::size_t at = size > 0 && text[size - 1] == '\r' ? size - 1 : size;
  while (at > 0 && !IsLineEnd(text + at - 1, text + size)) --at;
  return at;
}

// The piece's text, the carried bytes from before included, as far as it is filled; the buffer
// holds kTextSlack bytes more, for the split.
struct PieceBuffer {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
  std::size_t filled = 0;
};

void GrowBuffer(PieceBuffer& buffer) {
  auto larger = std::make_unique_for_overwrite<char[]>(buffer.capacity * 2 + kTextSlack);
  std::memcpy(larger.get(), buffer.bytes.get(), buffer.filled);
  buffer.bytes = std::move(larger);
  buffer.capacity *= 2;
}

// Sorts the lines of the first size bytes of the buffer into a new run; returns the bytes that
// its lines took, which may be fewer where the piece held more lines than the plan allows.
std::size_t SortPieceIntoRun(InputSide& side, PieceBuffer& buffer, std::size_t size,
                             const PiecePlan& plan, SortScratch& scratch) {
  LineList& list = side.lines;
  list.text = std::move(buffer.bytes);
  const std::size_t used = SplitLinePrefix(list, size, plan.lines);
  const bool sorted = list.count() > 0;
  if (sorted) {
    SortLineList(list, scratch);
    WriteRun(list, BlockBytesFor(plan), side.runs);
  }
  // The second count of these bytes; the first was their read.
  AddProgress(ProgressPhase::kWritingRuns, used);
  buffer.bytes = std::move(list.text);
  list = LineList{};
  if (sorted) CombineFullLevels(side.runs, plan.combineBuffer);
  return used;
}

// Fills the buffer from the offset on, with every thread at once: the disk serves a cold file
// fastest with many reads in flight, and a piece read in short stretches, one after another,
// waits for the slowest read of each. The text ends at its first NUL byte, and nothing after it
// counts. True where the text ends in the buffer; filled then stops at that NUL or at the end of
// the file.
bool ReadPiece(const platform::InputFile& file, std::string_view name, std::uint64_t offset,
               PieceBuffer& buffer, ReadChecksums& checksums) {
  const std::size_t want = buffer.capacity - buffer.filled;
  bool endsAtNul = false;
  const std::size_t got = ReadInputStretch(
      file, name, offset, std::span<char>(buffer.bytes.get() + buffer.filled, want),
      ProgressPhase::kWritingRuns, &checksums, &endsAtNul);
  platform::ForgetInputPiece(file, offset, got);
  buffer.filled += got;
  return endsAtNul || got < want;
}

// Sorts all the lines of the buffer into runs: more than one where it holds more lines than the
// plan allows in one, and leaves it empty.
void SortPieceIntoRuns(InputSide& side, PieceBuffer& buffer, const PiecePlan& plan,
                       SortScratch& scratch) {
  while (buffer.filled > 0) {
    const std::size_t used = SortPieceIntoRun(side, buffer, buffer.filled, plan, scratch);
    std::memmove(buffer.bytes.get(), buffer.bytes.get() + used, buffer.filled - used);
    buffer.filled -= used;
  }
}

}  // namespace

void SortIntoRuns(InputSide& side, std::string_view name, const PiecePlan& plan,
                  SortScratch& scratch) {
  platform::InputFile file;
  OpenInput(name, file);
  const ClosingInput closing{file};
  side.source = file.identity;
  side.lastWrite = *file.lastWrite;
  side.fileSize = file.size;
  side.onDisk = true;
  // One buffer is sorted and written as a run while the next piece is read into the other.
  PieceBuffer buffers[2];
  for (PieceBuffer& buffer : buffers) {
    buffer.capacity = plan.bytes;
    buffer.bytes = std::make_unique_for_overwrite<char[]>(buffer.capacity + kTextSlack);
  }
  std::size_t current = 0;
  std::uint64_t offset = 0;
  ReadChecksums checksums;
  bool ended = false;
  TaskGroup sorting;
  while (!ended) {
    PieceBuffer& buffer = buffers[current];
    if (buffer.filled == buffer.capacity) GrowBuffer(buffer);  // a line longer than a piece
    const std::size_t carried = buffer.filled;
    // The piece before was sorted first: its failure is the one to report, if it had one.
    WorkThenWaitFor(sorting, [&] {
      ended = ReadPiece(file, name, offset, buffer, checksums);
      // The bytes are compared once, after the last piece: a status that keeps moving would
      // otherwise have each piece read all the earlier ones again.
      if (ended) {
        CheckUnchangedFrom(file, name, checksums);
      } else {
        CheckSizeAndLastWrite(file, name);
      }
    });
    offset += buffer.filled - carried;
    const std::size_t size =
        ended ? buffer.filled : CutAfterLastLineEnd(buffer.bytes.get(), buffer.filled);
    if (size == 0) continue;  // no line ends in it yet: read on into the same buffer
    // The part of a line after the cut begins the next piece.
    PieceBuffer& next = buffers[1 - current];
    while (next.capacity < buffer.filled - size) GrowBuffer(next);
    std::memcpy(next.bytes.get(), buffer.bytes.get() + size, buffer.filled - size);
    next.filled = buffer.filled - size;
    buffer.filled = size;
    RunTask(sorting,
            [&side, &buffer, &plan, &scratch] { SortPieceIntoRuns(side, buffer, plan, scratch); });
    current = 1 - current;
  }
  WaitFor(sorting);
}
