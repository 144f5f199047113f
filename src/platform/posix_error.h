// How the POSIX platform files turn an errno into the program's error.
#pragma once

#include "platform/platform.h"

namespace platform {

// The one place where an errno becomes the program's error.
SystemError PosixError(int number);

}  // namespace platform
