// How the POSIX platform files turn an errno into the program's error.
#pragma once

#include "platform/platform.h"

namespace platform {

// The one place where an errno becomes the program's error.
SystemError PosixError(int number);

// The error of creating a file: one that finds nothing missing but a folder on its way, as
// Windows reports it.
SystemError CreationError(int number);

}  // namespace platform
