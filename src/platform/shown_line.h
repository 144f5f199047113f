// The line redrawn in place on standard error, as the platform layers see it: the columns that it
// takes, which the handler of an interrupt blanks before the process ends.
#pragma once

#include <cstddef>

namespace platform {

// The widest blanking, as wide as an 80-column terminal or console takes unwrapped.
inline constexpr std::size_t kWidestBlank = 79;
inline constexpr std::size_t kInterruptBlankRoom = kWidestBlank + 2;

// Forms the bytes that blank the line noted by NoteShownLine, with the two columns of an echo of
// Ctrl-C after it (RedrawnLineColumns leaves room for them); none where no line is shown. Returns
// their number. Async-signal-safe.
std::size_t FormInterruptBlank(char (&out)[kInterruptBlankRoom]);

}  // namespace platform
