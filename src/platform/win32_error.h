// How the Windows platform files turn a Win32 error number into the program's error.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace platform {

// The one place where a Win32 error number becomes the program's error.
SystemError WindowsError(DWORD number);

inline SystemError LastError() { return WindowsError(GetLastError()); }

}  // namespace platform
