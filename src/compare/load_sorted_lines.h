// Loading the inputs: each read whole, in pieces at once, and split into lines; an empty one
// reported; both sorted, the first while the second is read.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "compare/input_side.h"
#include "compare/sort_lines.h"
#include "platform/platform.h"

// A whole input file's bytes, as far as they arrived, in a buffer of kTextSlack bytes more.
struct InputText {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  platform::FileIdentity identity;  // of the file that was read
};

// Reads the named file whole, its pieces as tasks. A file that shrinks meanwhile gives the bytes
// up to where it was first found to end. Raises RunFailure when the file cannot be opened or
// read, and the memory failure for a file larger than a list can hold, which is not read.
InputText ReadInputText(std::string_view name);

// Fills both sides from the named files, in this order: the first read, split and, when it has
// no lines, its line printed on standard output (the side is then exhausted); the second the
// same, while the first is sorted; the second sorted. Raises RunFailure when a file cannot be
// opened, the first failure of the run as one after the other would meet it. The scratch serves
// both sorts.
void LoadSortedInputs(InputSide& first, std::string_view firstName, InputSide& second,
                      std::string_view secondName, SortScratch& scratch);
