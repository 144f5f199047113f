#include "compare/plan/memory_plan.h"

#include <algorithm>

namespace {

// Reading a run back a few MiB at a time keeps its read calls long; a page is enough for each
// when there are many.
constexpr std::size_t kLargestRunBuffer = std::size_t{4} << 20;
// Ranges of runs are cut for no more than this many bytes of runs, so that a range's buffers stay
// small, and for no fewer than this, so that the binary searches stay a small part of the work.
constexpr std::uint64_t kLargestRange = std::uint64_t{64} << 20;
constexpr std::uint64_t kSmallestRange = std::uint64_t{1} << 20;
constexpr std::size_t kLargestReadBuffer = std::size_t{1} << 20;
// What a range's output holds at most of a merge of lists, at kListRangeBytes of output a range.
constexpr std::size_t kListOutputBytes = 2 * kListRangeBytes;
constexpr std::size_t kSmallestPiece = 1024;
// The share of lines that a piece's entries hold beyond those its samples promise.
constexpr double kLineMargin = 1.05;

}  // namespace

double InMemoryNeed(std::uint64_t firstSize, double firstLines, std::uint64_t secondSize,
                    double secondLines, std::size_t threads) {
  const auto marks = [](double lines) {
    return static_cast<double>(RepeatMarkBytes(static_cast<std::size_t>(lines)));
  };
  return static_cast<double>(firstSize + secondSize) + kEntryBytes * (firstLines + secondLines) +
         marks(firstLines) + marks(secondLines) +
         kEntryBytes / 2 * std::max(firstLines, secondLines) +
         static_cast<double>(kFixedReserve + kMergeReservePerThread * threads);
}

std::uint64_t PieceRoom(std::uint64_t budget, std::size_t threads) {
  const std::uint64_t reserve = kFixedReserve + kRunReservePerThread * threads;
  // A tenth is left over for what the allocator and the system keep beside the planned arrays.
  return (budget > 2 * reserve ? budget - reserve : budget / 2) / 10 * 9;
}

// Pieces whose text and entries fill the memory left for them: two pieces' text, as the next is
// read while one is sorted, and one piece's entries, for a few more lines than the samples
// promise. A piece with more lines than its entries hold ends its run early and gives the lines
// left a run of their own, of a few lines: without the margin about every other piece of an evenly
// dense input would. Those runs fill the levels of runs twice as fast (each full level is written
// once more, combined), and each is one more file for every range of the merge to read.
PiecePlan PlanPieces(double lineBytes, std::uint64_t room) {
  const double text =
      static_cast<double>(room) / (2 + kLineMargin * kSortedBytesPerLine / lineBytes);
  PiecePlan plan;
  plan.bytes = std::max(kSmallestPiece, static_cast<std::size_t>(text));
  const double left = static_cast<double>(room) - 2 * static_cast<double>(plan.bytes);
  plan.lines = std::max<std::size_t>(
      64, static_cast<std::size_t>(std::max(0.0, left) / kSortedBytesPerLine));
  // Runs are combined once a piece's entries are gone, in their room (the sort's scratch stays):
  // kRunsCombined sources and the combined run.
  const double entries = std::max(0.0, left) * kEntryBytes / kSortedBytesPerLine;
  plan.combineBuffer = std::clamp(static_cast<std::size_t>(entries / (kRunsCombined + 1)), kRunPage,
                                  kLargestCombineBuffer);
  return plan;
}

std::size_t ListMergeHeldBytes(std::size_t scratchBytes, std::size_t threads) {
  return std::clamp<std::size_t>(scratchBytes, kMergeReservePerThread * threads,
                                 (kRangesAhead + 1) * threads * kListOutputBytes);
}

std::size_t RunReadBuffer(std::uint64_t mergeMemory, std::size_t runs) {
  const std::size_t buffer = runs == 0 ? 0 : static_cast<std::size_t>(mergeMemory / runs);
  return std::clamp(buffer, kRunPage, kLargestRunBuffer);
}

RunRangeShare ShareRunRanges(std::uint64_t memory, std::size_t threads, std::size_t runs) {
  // A range is cut for a quarter of a thread's share, and its output may hold twice that before
  // it must wait for its turn to write: the lines of a range rarely pass it, only the many copies
  // of one line, which never part, do.
  const std::uint64_t share = memory / (threads * (kRangesAhead + 1));
  RunRangeShare plan;
  plan.rangeBytes = std::clamp(share / 4, kSmallestRange, kLargestRange);
  plan.rangeLimit = static_cast<std::size_t>(2 * plan.rangeBytes);
  // The outputs' half of the memory: every range a thread works on or holds waiting may hold
  // twice the quarter of its share that it is cut for.
  plan.heldBytes = static_cast<std::size_t>(memory / 2);
  plan.readBuffer =
      std::clamp<std::size_t>(static_cast<std::size_t>(share / 4 / std::max<std::size_t>(runs, 1)),
                              kRunPage, kLargestReadBuffer);
  return plan;
}

std::size_t RunReaderBytes(std::size_t bufferBytes, std::size_t blockBytes,
                           std::size_t longestLines) {
  // The line before, its LF and the current line, read so far without its own LF, and the block
  // that follows; for short lines, two blocks, so that the next one fits beside the end of the one
  // before.
  return std::max(bufferBytes, blockBytes + std::max(blockBytes, longestLines));
}

bool LongLinesFitThreads(std::uint64_t longLineBytes, std::uint64_t memory, std::size_t threads) {
  return longLineBytes * threads <= memory / 4;
}

std::size_t ThreadsWithinRoom(std::size_t chosen, std::uint64_t room, std::uint64_t stackBytes) {
  if (stackBytes == 0) return chosen;
  const std::uint64_t others = room / 2 / stackBytes;
  return static_cast<std::size_t>(std::min<std::uint64_t>(chosen, others + 1));
}
