// compare/sort: the radix sort of a list of lines in memory.
//
// The sort of lines into rising CompareLines order.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

struct LineList;
struct LineEntry;

// Room for the sort to move entries through. One serves the sorts of both inputs, so that the
// second finds its memory already in place: the first touch of fresh memory is a large part of a
// sort's cost. It serves one sort at a time: lists sorted side by side need one each.
struct SortScratch {
  std::unique_ptr<LineEntry[]> entries;
  std::size_t size = 0;
};

// Sorts a list's entries. Lines hold no NUL byte (no split line does): the sort pads a line's key
// bytes with zeros, which then sort as its end. The scratch grows to half the list when smaller.
// Large lists are sorted by all the pool's threads, as tasks beside whatever else runs there.
// The lines put in their places count as work of the sorting on the progress line.
void SortLineList(LineList& list, SortScratch& scratch);

// Gives a list the room for the marks of its repeats, which the sort then sets, unless it has
// more than kMostMarkedLines lines.
void PrepareRepeatMarks(LineList& list);

// Grows the scratch as SortLineList would for the list, beforehand: a sort run as a task then
// allocates no more, and memory that runs out is met in the order of the run.
void PrepareSortScratch(const LineList& list, SortScratch& scratch);
