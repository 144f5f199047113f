// The emptying of an existing result file, done on a thread of its own. A truncation gives back
// the file's cached pages and its blocks before it returns, some 60 ms for each GB that ext4
// holds; the five files are emptied side by side that way, and the merge waits for all five
// (AwaitOutputEmptied). Every write to the file and its close wait for the emptying too, so
// nothing is written before it and the file holds no byte of its earlier content once the first
// write is made. A process that ends
// meanwhile ends after the truncation, which the system completes.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace platform {

// Starts the emptying of the open file; does it at once where no thread can be had.
std::optional<SystemError> BeginEmptying(int fd);

// Waits for the emptying of the file, where one was started, and gives its error. Called by the
// file's writer, which holds the file alone.
std::optional<SystemError> AwaitEmptying(int fd);

}  // namespace platform
