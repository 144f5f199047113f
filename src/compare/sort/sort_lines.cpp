#include "compare/sort/sort_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/progress.h"
#include "base/worker_pool.h"
#include "compare/lines/line_list.h"
#include "compare/sort/distribute_across_threads.h"
#include "compare/sort/distribute_entries.h"
#include "compare/sort/sort_keys.h"
#include "platform/platform.h"

// A most-significant-byte-first radix sort of the 16-byte entries. A pass distributes a range by
// one byte of its keys in one of four ways: through a scratch, in place (American flag sort), by
// two bytes at once, or with all threads. While it runs, the first 8 bytes of every entry hold
// the line's next 8 bytes from the depth reached, as one big-endian number, so each pass reads
// the entries alone: the text is visited for the next 8 bytes, and never for a line that stands
// in its entry. Common prefixes within a key (one date at the head of every log line) cost a
// scan of the entries, not of the text; longer ones one comparison of the lines with the first.
//
// The steps, in the order they run, each a function below:
// - SortLineList picks the scratch (the text's own memory where every line stands in its entry,
//   TextServesAsScratch, else one of half the list). SortEntries turns every entry's first 8
//   bytes into its key, sorts the list as one range, and turns them back.
// - SortRange loops over a range of lines that share their first depth + byteIndex bytes:
//   1. A range of at most kComparisonLimit lines ends in SortByComparison: the keys order it;
//      lines whose equal keys hold their end are repeats; of the lines left tied, the text of
//      each long one is asked for at both ends, then SortTie orders them by the bytes after
//      what they all share (SharedPrefixEnd) and marks their repeats.
//   2. A range whose keys are used up (KeysUsedUp) takes the next 8 bytes of its lines as its
//      keys, from where SharedPrefixEnd found them part when it looked (sharedTo), else right
//      after the old keys: at depth 0 through SortDeeper, which puts the first keys back once every
//      task under it has ended; deeper in place. The keys are loaded in pieces by all threads
//      (LoadKeysInPieces), each a whole word of the text with the bytes past the line's end
//      cleared (LoadKeys, KeyAt).
//   3. DistributeNextByte takes the byte at byteIndex. Where the bits known to differ show it
//      shared, or counting it (CountBytes, or DistributeAcrossThreads for a range of hundreds of
//      thousands of lines with more than one thread) finds one value in all keys,
//      PassSharedBytes moves past every byte that all the keys share. Where the keys share all
//      of them, the lines are equal when the keys hold their end, and the range is sorted
//      (MarkSorted); else its keys are used up (UseUpKeys). Where the keys were loaded for this
//      range and are still all the same, SharedPrefixEnd finds the lines equal, or where they
//      part, and the next keys are loaded from there: a prefix of any length shared by all of
//      them costs one pass over it. Otherwise the range is distributed:
//      DistributeAcrossThreads has done it already; a large range that the scratch holds, with no
//      byte in more than half of its keys, goes by two bytes at once, SortTwoBytes
//      (DistributeTwoBytes, then every pair's range to SortBucket), and is then sorted; the rest go
//      DistributeThroughScratch where the scratch holds the range, DistributeInPlace where not (the
//      first pass over a list).
//   4. SortBuckets marks the lines that end at the byte as repeats, hands every other bucket to
//      SortBucket (a task of the sort's TaskGroup when it is large, so that every thread works;
//      else sorted at once) and gives the largest back to the loop, which keeps the recursion as
//      shallow as log2(count).
// - Wherever lines are found equal (they end together, or compare equal), every one but the
//   first is marked as a repeat of the one before (MarkRepeats), for the merge.
//
// Scratch: a range sorted while no other range of the list runs may use all of its parent's.
// Ranges that may run beside one another each use their own share: the range of entries
// [begin, begin + n) of the list the slice [begin / 2, (begin + n) / 2) of the list's scratch,
// which is disjoint from every other range's.

namespace {

// Below this many lines a comparison sort beats a radix pass, whose cost begins with its 256
// buckets.
constexpr std::size_t kComparisonLimit = 64;
// From this many lines on, two bytes are distributed per round trip through the scratch.
constexpr std::size_t kTwoByteMinimum = 1 << 15;
// From this many lines on, a bucket is sorted by a task of its own, worth its hand-over.
constexpr std::size_t kTaskMinimum = 1 << 14;
// The passes that set and put back every key of a list, or of lines that share their first
// 8 bytes, go in pieces of at least this many entries.
constexpr std::size_t kKeyPassPiece = 1 << 16;

// The lines put in their final places so far, for the progress line: each thread counts its
// own, so that the threads never contend for one count, and hands it on a batch at a time and at
// the end of each of its tasks.
constexpr std::size_t kPlacedBatch = std::size_t{1} << 16;
thread_local std::size_t tPlacedLines = 0;

void ReportPlacedLines() {
  if (tPlacedLines == 0) return;
  AddProgress(ProgressPhase::kSorting, tPlacedLines);
  tPlacedLines = 0;
}

void CountPlacedLines(std::size_t lines) {
  tPlacedLines += lines;
  if (tPlacedLines >= kPlacedBatch) ReportPlacedLines();
}

// Room for one range to move entries through.
struct Scratch {
  LineEntry* entries;
  std::size_t size;
};

// What every range of one list's sort shares.
struct SortContext {
  const char* text;  // where the long lines are
  LineEntry* entries;
  Scratch scratch;  // half as many entries as the list
  bool parallel;    // large buckets become tasks
  RepeatMarks marks;
};

// One range of lines that share their first depth + byteIndex bytes; keys hold bytes depth to
// depth + 7.
struct SortSpan {
  LineEntry* entries;
  std::size_t count;
  std::size_t depth;
  int byteIndex;
  Scratch scratch;
  std::uint64_t differing;  // bits in which its keys may differ; all of them where not known
  // Where its lines are known to go on alike when its keys are used up; before depth + 8, none.
  std::size_t sharedTo = 0;
  // Its keys were loaded from the text for it, and it has not been distributed since.
  bool keysFresh = false;
};

constexpr std::uint64_t kNotKnown = ~std::uint64_t{0};

// The bytes of a key. A range's byteIndex reaches it when its keys share all their bytes and none
// holds its line's end: the next bytes of the lines must be loaded as keys before it goes on.
constexpr int kKeyBytes = 8;

void UseUpKeys(SortSpan& span) { span.byteIndex = kKeyBytes; }
bool KeysUsedUp(const SortSpan& span) { return span.byteIndex == kKeyBytes; }

// Every line of the range is in its final place: SortRange's loop has nothing left of it.
void MarkSorted(SortSpan& span) { span.count = 0; }

void SortRange(const SortContext& context, SortSpan span, TaskGroup& group);

// A bucket's room: its own slice of the list's scratch when its siblings may run beside it (the
// slices of disjoint ranges are disjoint), else all of its parent's.
Scratch BucketScratch(const SortContext& context, const LineEntry* entries, std::size_t count,
                      const Scratch& parent, bool besideOthers) {
  if (!besideOthers) return parent;
  const std::size_t begin = static_cast<std::size_t>(entries - context.entries);
  const std::size_t first = std::min(begin / 2, context.scratch.size);
  const std::size_t last = std::min((begin + count) / 2, context.scratch.size);
  return {context.scratch.entries + first, last - first};
}

// Sorts one bucket of a distributed range: as a task when it is large, else at once.
void SortBucket(const SortContext& context, const SortSpan& bucket, TaskGroup& group) {
  if (bucket.count <= 1) {
    CountPlacedLines(bucket.count);
    return;
  }
  if (context.parallel && bucket.count >= kTaskMinimum) {
    const SortContext* shared = &context;
    TaskGroup* into = &group;
    RunTask(group, [shared, bucket, into] {
      SortRange(*shared, bucket, *into);
      ReportPlacedLines();
    });
  } else {
    SortRange(context, bucket, group);
  }
}

// Sorts the buckets of a range distributed by the byte at byteIndex, all but the largest, which
// it returns for the caller's loop to go on with. Bucket 0 holds the lines that end here, all
// equal.
SortSpan SortBuckets(const SortContext& context, const SortSpan& span, const ByteCounts& counts,
                     TaskGroup& group) {
  std::size_t largest = std::max<std::size_t>(counts.low, 1);
  for (std::size_t b = largest + 1; b <= counts.high; ++b) {
    if (counts.sizes[b] > counts.sizes[largest]) largest = b;
  }
  const bool besideOthers = context.parallel && counts.sizes[largest] >= kTaskMinimum;
  SortSpan rest{};
  std::size_t start = 0;
  for (std::size_t b = counts.low; b <= counts.high; ++b) {
    const std::size_t size = counts.sizes[b];
    LineEntry* entries = span.entries + start;
    start += size;
    if (b == 0) {
      MarkRepeats(context.marks, entries, size);  // the lines that end here, all equal
      CountPlacedLines(size);
      continue;
    }
    const SortSpan bucket{entries,
                          size,
                          span.depth,
                          span.byteIndex + 1,
                          BucketScratch(context, entries, size, span.scratch, besideOthers),
                          counts.bucketDiffering[b]};
    if (b == largest) {
      rest = bucket;
    } else {
      SortBucket(context, bucket, group);
    }
  }
  return rest;
}

// Distributes a range by its next two bytes and sorts the ranges of the pairs. byteIndex is at
// most 6, so that both bytes stand in the key; the scratch holds the range.
void SortTwoBytes(const SortContext& context, const SortSpan& span, const ByteCounts& counts,
                  TaskGroup& group) {
  const int shift = 56 - 8 * span.byteIndex;
  // Per call, and so per thread at a time: 256 KiB.
  const auto pairs = std::make_unique_for_overwrite<std::uint32_t[]>(256 * 256);
  DistributeTwoBytes(span.entries, span.count, shift, counts, span.scratch.entries, pairs.get());
  const bool besideOthers =
      context.parallel && *std::max_element(pairs.get(), pairs.get() + 256 * 256) >= kTaskMinimum;
  // The scratch is free again for the sorts of the pairs' ranges.
  std::size_t start = counts.sizes[0];
  // The lines that end before the first byte, all equal.
  MarkRepeats(context.marks, span.entries, counts.sizes[0]);
  CountPlacedLines(counts.sizes[0]);
  for (std::size_t b = std::max<std::size_t>(counts.low, 1); b <= counts.high; ++b) {
    std::size_t at = start + pairs[256 * b];  // lines that end after the first byte are equal
    MarkRepeats(context.marks, span.entries + start, pairs[256 * b]);
    CountPlacedLines(pairs[256 * b]);
    for (std::size_t c = 1; c < 256; ++c) {
      const std::size_t size = pairs[256 * b + c];
      LineEntry* entries = span.entries + at;
      SortBucket(context,
                 {entries, size, span.depth, span.byteIndex + 2,
                  BucketScratch(context, entries, size, span.scratch, besideOthers),
                  counts.bucketDiffering[b]},
                 group);
      at += size;
    }
    start += counts.sizes[b];
  }
}

// Sorts a range, and waits for every task that its sort hands out.
void SortAndWait(const SortContext& context, const SortSpan& span) {
  TaskGroup group;
  // As a task, so that a failure inline reaches the wait as a task's would.
  RunTask(group, [&context, &span, &group] {
    SortRange(context, span, group);
    ReportPlacedLines();
  });
  WaitFor(group);
}

// LoadKeys in pieces, one task each; a range below two pieces is loaded where it is. Every load
// of keys goes through here: a range of millions of lines that share their first bytes (one
// folder at the head of every path) would otherwise keep one thread going back to the text for
// each of them while the others ran out of work.
KeyBits LoadKeysInPieces(LineEntry* entries, std::size_t count, std::size_t depth,
                         const char* text) {
  std::mutex joining;
  KeyBits bits;
  ForEachPiece(count, kKeyPassPiece, [&](std::size_t begin, std::size_t end) {
    const KeyBits piece = LoadKeys(entries + begin, end - begin, depth, text);
    const std::lock_guard lock(joining);
    AddKeyBits(bits, piece);
  });
  return bits;
}

// Sorts lines that share their first 8 bytes by what follows. Their keys are overwritten on the
// way down; all of them held the same number before, which is put back afterwards.
void SortDeeper(const SortContext& context, SortSpan span, TaskGroup& group) {
  const std::uint64_t shared = Head(span.entries[0]);
  LineEntry* entries = span.entries;
  span.depth = std::max<std::size_t>(8, span.sharedTo);
  span.differing = DifferingBits(LoadKeysInPieces(entries, span.count, span.depth, context.text));
  span.keysFresh = true;
  span.byteIndex = 0;
  if (context.parallel && span.count >= kTaskMinimum) {
    SortAndWait(context, span);
  } else {
    SortRange(context, span, group);  // no task can be handed out below
  }
  ForEachPiece(span.count, kKeyPassPiece, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) SetHead(entries[i], shared);
  });
}

// Moves span past the bytes from byteIndex on that all its keys share, given the bits in which
// they differ: to the first that differs, else the keys are used up, or the span is sorted when
// its lines are all equal. Keys loaded for the span that are all the same show a prefix longer
// than 8 bytes, which the next keys are loaded past, from where SharedPrefixEnd finds the lines
// part; a shorter one (a date at the head of every line) costs no more than the next keys.
void PassSharedBytes(const SortContext& context, SortSpan& span, std::uint64_t differing,
                     std::uint64_t firstKey) {
  if (differing != 0) {
    span.byteIndex = std::countl_zero(differing) / 8;
    return;
  }
  std::size_t parting = span.depth + 8;
  if ((firstKey & 0xFF) == 0) {
    parting = kAllLinesEqual;
  } else if (span.keysFresh) {
    parting = SharedPrefixEnd(span.entries, span.count, span.depth + 8, context.text);
  }
  if (parting == kAllLinesEqual) {
    MarkRepeats(context.marks, span.entries, span.count);
    CountPlacedLines(span.count);
    MarkSorted(span);  // equal lines
    return;
  }
  span.sharedTo = parting;
  UseUpKeys(span);
}

// Counts the next byte of a range and distributes it when the keys differ there; says whether
// the range was distributed, else moves span past the bytes that all its keys share, or marks
// it sorted.
bool DistributeNextByte(const SortContext& context, SortSpan& span, ByteCounts& counts,
                        TaskGroup& group) {
  const int shift = 56 - 8 * span.byteIndex;
  if (((span.differing >> shift) & 0xFF) == 0) {
    // Known to be one byte for all: no count is needed to go past it.
    PassSharedBytes(context, span, span.differing & (kNotKnown >> (8 * span.byteIndex)),
                    Head(span.entries[0]));
    return false;
  }
  const bool acrossThreads =
      context.parallel && CanDistributeAcrossThreads(span.count, span.scratch.size);
  if (acrossThreads) {
    DistributeAcrossThreads(span.entries, span.count, shift, span.scratch.entries,
                            span.scratch.size, counts);
  } else {
    CountBytes(span.entries, span.count, shift, counts);
  }
  if (counts.low == counts.high) {
    // One byte for all, and often the head of a longer common prefix, whose end differing shows.
    PassSharedBytes(context, span, counts.differing, counts.firstKey);
    return false;
  }
  if (acrossThreads) return true;
  // Every range that the two-byte step hands down is at most half of this one when no byte
  // holds more than half, which keeps the recursion as shallow as log2(count).
  const std::size_t largestSize =
      *std::max_element(counts.sizes + counts.low, counts.sizes + counts.high + 1);
  if (span.byteIndex + 2 <= kKeyBytes && span.count >= kTwoByteMinimum &&
      span.count <= span.scratch.size && largestSize <= span.count / 2) {
    SortTwoBytes(context, span, counts, group);
    MarkSorted(span);
    return false;
  }
  if (span.count <= span.scratch.size) {
    DistributeThroughScratch(span.entries, span.count, shift, counts, span.scratch.entries);
  } else {
    DistributeInPlace(span.entries, span.count, shift, counts);
  }
  return true;
}

void SortRange(const SortContext& context, SortSpan span, TaskGroup& group) {
  ByteCounts counts;
  while (span.count > 1) {
    if (span.count <= kComparisonLimit) {
      SortByComparison(span.entries, span.count, span.depth, context.text, context.marks);
      CountPlacedLines(span.count);
      return;
    }
    if (KeysUsedUp(span)) {
      // Every line here is longer than depth + 8: its key's last byte was no line end. Below the
      // first 8 bytes the keys need not be put back (SortDeeper restores them all), so the loop
      // goes on in place, however long the common prefix.
      if (span.depth == 0) {
        SortDeeper(context, span, group);
        return;
      }
      span.depth = std::max(span.depth + 8, span.sharedTo);
      span.byteIndex = 0;
      span.differing =
          DifferingBits(LoadKeysInPieces(span.entries, span.count, span.depth, context.text));
      span.keysFresh = true;
      continue;
    }
    if (DistributeNextByte(context, span, counts, group)) {
      span = SortBuckets(context, span, counts, group);
    }
  }
  CountPlacedLines(span.count);  // the one line of a range that came down to one, if any
}

// Keys at depth 0 are the entry's own first 8 bytes, read as a number; afterwards they go back.
// The scratch holds half the entries: only the first pass over a list, when it is larger, works
// in place, and the list with its scratch stays within 24 bytes a line.
void SortEntries(LineEntry* entries, std::size_t count, const char* text, Scratch scratch,
                 std::uint64_t* repeats) {
  const auto turnKeys = [entries](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      SetHead(entries[i], FromBigEndian(Head(entries[i])));
    }
  };
  const SortContext context{text, entries, scratch, ThreadCount() > 1, {repeats, entries}};
  const SortSpan whole{entries, count, 0, 0, scratch, kNotKnown};
  ForEachPiece(count, kKeyPassPiece, turnKeys);
  if (context.parallel && count >= kTaskMinimum) {
    SortAndWait(context, whole);
  } else {
    TaskGroup none;  // no task is handed out below
    SortRange(context, whole, none);
  }
  ReportPlacedLines();
  ForEachPiece(count, kKeyPassPiece, turnKeys);
}

// Every line stands in its entry, so the text is no longer needed: its memory, already in place,
// serves as the scratch and spares the first touch of fresh memory.
bool TextServesAsScratch(const LineList& list) {
  return list.longLineCount == 0 && list.textSize / sizeof(LineEntry) >= list.count() / 2 &&
         reinterpret_cast<std::uintptr_t>(list.text.get()) % alignof(LineEntry) == 0;
}

}  // namespace

void PrepareRepeatMarks(LineList& list) {
  const std::size_t bytes = RepeatMarkBytes(list.count());
  list.repeats.reset();
  // Zeros: the sort sets the marks of the repeats alone.
  if (bytes != 0) list.repeats = std::make_unique<std::uint64_t[]>(bytes / sizeof(std::uint64_t));
}

void PrepareSortScratch(const LineList& list, SortScratch& scratch) {
  const std::size_t size = list.count() / 2;
  if (TextServesAsScratch(list) || scratch.size >= size) return;
  scratch.entries.reset();  // before the new one, so that both are never held at once
  scratch.size = 0;
  scratch.entries = std::make_unique_for_overwrite<LineEntry[]>(size);
  scratch.size = size;
  platform::AskForLargePages(scratch.entries.get(), size * sizeof(LineEntry));
}

void SortLineList(LineList& list, SortScratch& scratch) {
  const std::size_t count = list.entries.size();
  const std::size_t scratchSize = count / 2;
  PrepareSortScratch(list, scratch);
  LineEntry* const room = TextServesAsScratch(list) ? reinterpret_cast<LineEntry*>(list.text.get())
                                                    : scratch.entries.get();
  SortEntries(list.entries.data(), count, list.text.get(), {room, scratchSize}, list.repeats.get());
}
