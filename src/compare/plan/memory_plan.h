// compare/plan: the memory plan: what each phase of a run takes, from the one budget the run
// plans with (base/memory_budget.h), in one place. The phases and their rows:
//
// - threads: each worker's stack, where a limit counts it (ThreadsWithinRoom);
// - the load in memory: both texts, their entries, the marks of their repeats, the sort's scratch
//   and, beside them, a fixed reserve and a reserve a thread for the merge (InMemoryNeed);
// - the load into runs: the room the pieces share (PieceRoom), the pieces' text and entries and
//   the buffers runs are combined through (PlanPieces), and a buffer a thread for writing runs;
// - the merge of lists: the outputs its ranges hold (ListMergeHeldBytes);
// - the merge of runs: a buffer for each run (RunReadBuffer), the ranges' shares
//   (ShareRunRanges), and for every reader the room for its run's longest lines, two in a row
//   (RunReaderBytes), which may be larger than any of them. Every buffer the merge reads into
//   or holds lines in is made before the first result file is touched, so that memory running
//   out ends the run with the results as they were.
//
// Outside the plan, as it can fail nothing: the Windows layer joins the pieces of a gathered write
// in a buffer of 1 MiB a result file where it can have one, and writes them one by one where not.
#pragma once

#include <cstddef>
#include <cstdint>

// A line's entry in a list (lines/line_entry.h), and what a list takes a line while it is sorted:
// its entry and a scratch of half an entry.
inline constexpr std::size_t kEntryBytes = 16;
inline constexpr double kSortedBytesPerLine = kEntryBytes + kEntryBytes / 2;

// --- The load ---

// Beside the lists held in memory: the result files' buffers and the merge's.
inline constexpr std::uint64_t kFixedReserve = std::uint64_t{4} << 20;
// What the merge of two lists in memory holds its lines in, at least, for each thread.
inline constexpr std::uint64_t kMergeReservePerThread = std::uint64_t{2} << 20;
// On the way to runs, a buffer a thread for writing them.
inline constexpr std::uint64_t kRunReservePerThread = std::uint64_t{1} << 20;

// The lines of a list that the sort marks repeats for at most: beyond, the marks would no longer
// fit in the few MiB that the memory of a run leaves beside its lists (16 MiB a list).
inline constexpr std::size_t kMostMarkedLines = std::size_t{1} << 27;

// The memory that a list of this many lines takes for its marks.
inline std::size_t RepeatMarkBytes(std::size_t lines) {
  return lines <= kMostMarkedLines ? (lines + 63) / 64 * sizeof(std::uint64_t) : 0;
}

// The memory that both inputs take whole, with their lists, the marks of their repeats, the
// sort's scratch and the reserves beside them, for the lines judged in each.
double InMemoryNeed(std::uint64_t firstSize, double firstLines, std::uint64_t secondSize,
                    double secondLines, std::size_t threads);

// The memory that the pieces of an input on the way to runs share, and that the merge of the
// runs reads them back in.
std::uint64_t PieceRoom(std::uint64_t budget, std::size_t threads);

// The pieces of one input on the way to runs.
struct PiecePlan {
  std::size_t bytes = 0;          // of text read at a time, into each of two buffers
  std::size_t lines = 0;          // at most in one piece (about), which bounds its entries
  std::size_t combineBuffer = 0;  // for each run that runs are combined from, in the entries' room
};

// The pieces of an input whose lines take lineBytes each on average, in the room given.
PiecePlan PlanPieces(double lineBytes, std::uint64_t room);

// --- Runs ---

// The least that a run is written or read in at once, a page: no block is smaller, nor any
// buffer that runs are read back, looked up or combined through.
inline constexpr std::size_t kRunPage = 4096;
// Runs of one level combined into one of the next, each read through a buffer of its own.
inline constexpr std::size_t kRunsCombined = 32;
inline constexpr std::size_t kLargestCombineBuffer = std::size_t{1} << 20;
// The packed bytes each writer of a run gathers for one write.
inline constexpr std::size_t kPackedWrite = std::size_t{512} << 10;

// --- The merge of lists in memory ---

// The ranges a thread may finish ahead of the oldest one not yet written to every file.
inline constexpr std::size_t kRangesAhead = 4;
// Outputs hold their lines in chunks of this size, taken from one pool for the whole merge.
inline constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
// About the bytes of output a range of lists is cut for, and what its output may hold before it
// must wait for its turn in every file.
inline constexpr std::uint64_t kListRangeBytes = 512 << 10;
inline constexpr std::size_t kListRangeLimit = 8 * kListRangeBytes;

// The memory the outputs of a merge of lists hold together: the reserve the load was planned with
// (kMergeReservePerThread), or where larger the sort's scratch, gone by now; never more than what
// kRangesAhead ranges a thread waiting and one being classified need.
std::size_t ListMergeHeldBytes(std::size_t scratchBytes, std::size_t threads);

// --- The merge of runs ---

// The buffer each of the given runs is read back through when one thread merges them all.
std::size_t RunReadBuffer(std::uint64_t mergeMemory, std::size_t runs);

// Below this much memory a thread, the ranges' buffers would be too small to pay: one thread
// merges the runs.
inline constexpr std::uint64_t kSmallestThreadShare = std::uint64_t{4} << 20;

// How a merge of runs in ranges shares its memory among the threads: every range a thread works
// on or holds waiting has its read buffers, a quarter of its share, and its output.
struct RunRangeShare {
  std::uint64_t rangeBytes = 0;  // of runs a range is cut for
  std::size_t rangeLimit = 0;    // the bytes a range's output holds at most
  std::size_t heldBytes = 0;     // the bytes all outputs hold together
  std::size_t readBuffer = 0;    // for each run a range reads
};
RunRangeShare ShareRunRanges(std::uint64_t memory, std::size_t threads, std::size_t runs);

// The bytes a reader of a run needs, for reading through a buffer of bufferBytes blocks of up to
// blockBytes whose longest lines, two in a row with the LF between, take longestLines bytes
// (RunFile): the line before the current one, which is still compared, the current one and the
// next block beside them. A merge makes this room for every reader before any result file is
// touched; nothing grows later.
std::size_t RunReaderBytes(std::size_t bufferBytes, std::size_t blockBytes,
                           std::size_t longestLines);

// Whether the rooms for long lines that every thread's readers take beyond their buffers
// (longLineBytes for one thread's) stay within the quarter of the merge's memory that the read
// buffers have; where not, one thread merges the runs, and only its readers take them.
bool LongLinesFitThreads(std::uint64_t longLineBytes, std::uint64_t memory, std::size_t threads);

// --- Threads ---

// The threads to run with, of those chosen, where each one beside the first takes stackBytes of
// the room left (0 where its stack counts for no limit): the stacks take no more than half of
// it, so that what one thread completes in, the others leave room for.
std::size_t ThreadsWithinRoom(std::size_t chosen, std::uint64_t room, std::uint64_t stackBytes);
