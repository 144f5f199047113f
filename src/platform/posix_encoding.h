// The encodings of the program's texts on Linux. The program's own texts are Shift_JIS bytes, and
// every file and pipe gets them so; the system's texts come in the locale's codeset and are turned
// into Shift_JIS to match. A terminal shows the texts in its own encoding instead, since Shift_JIS
// bytes are garbage there, and so does any stream that the answer to a customary switch word
// (--help, --version) goes to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Notes the locale's codeset and which of standard output and standard error are terminals, and
// opens the converters they need. Called at start-up, after the locale is set.
void SetUpEncodings(const char* codeset);

// True where the locale's codeset, as SetUpEncodings noted it, is Shift_JIS (code page 932): the
// program's texts are in it already.
bool CodesetIsShiftJis();

// Has the program's texts written to the descriptor converted as for a terminal from now on, also
// where it is a file or a pipe.
void ConvertForLocaleAlways(int fd);

// True when the program's texts written to the descriptor are converted for a terminal.
bool ConvertsForTerminal(int fd);

// Converts the head of text (Shift_JIS) for a terminal into out, which holds at least
// kTerminalPieceRoom bytes, and drops that head from text. Returns the bytes written to out.
// Allocates nothing, so that a failure report still shows when memory is exhausted.
inline constexpr std::size_t kTerminalPieceRoom = 4096;
std::size_t ConvertForTerminal(std::string_view& text, char* out);

// The locale's thousands separator (in its codeset) as the descriptor's stream must carry it: in
// the terminal's encoding or in Shift_JIS, where that encoding holds it; a space where it does
// not, as a narrow no-break space has no place in Shift_JIS. Empty stays empty: no grouping.
std::string SeparatorForStream(int fd, std::string_view separator);

// A text of the system's (from strerror, in the locale's codeset) in Shift_JIS; the English text of
// the C locale for the same error where it cannot be converted.
std::string SystemTextInShiftJis(int number);

}  // namespace platform
