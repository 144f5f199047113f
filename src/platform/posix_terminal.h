// Readable Japanese on Linux terminals: the program's fixed texts are Shift_JIS bytes, which a
// UTF-8 terminal shows as garbage. Files and pipes always get the Shift_JIS bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Notes which of standard output and standard error are terminals of a UTF-8 locale. Called at
// start-up, after the locale is set.
void DetectUtf8Terminals(bool localeIsUtf8);

// True when fixed texts written to the descriptor are to be shown in UTF-8.
bool ShowsUtf8(int fd);

// The text in UTF-8; the bytes unchanged where they are no valid Shift_JIS.
std::string ShiftJisToUtf8(std::string_view text);

}  // namespace platform
