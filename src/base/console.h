// Checked writes to standard output; a failed write raises RunFailure. The progress line is
// erased first, so that no text lands in the middle of it.
#pragma once

#include <string_view>

#include "base/line_end.h"

// One of the program's own texts.
void PrintFixed(std::string_view text);
// Bytes from the command line or the system, unchanged.
void PrintPassed(std::string_view bytes);
