// The two ways a POSIX system makes the run's temporary files.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace platform {

// A file that never has a name (Linux's O_TMPFILE); empty where the system or the folder's file
// system cannot make one, and then CreateTemporaryFile makes a named one instead.
std::optional<SystemError> CreateUnnamedTemporaryFile(TemporaryFile& file, bool& unsupported);

// A file made under a fresh name and unlinked at once. While the name exists, the handler of
// Ctrl-C, SIGTERM and SIGHUP knows it and unlinks it.
std::optional<SystemError> CreateNamedTemporaryFile(TemporaryFile& file);

}  // namespace platform
