/*
 * Remembers at start-up which output descriptors are UTF-8 terminals, and converts Shift_JIS text
 * through an iconv converter opened and closed within each call.
 */
#include "platform/posix_terminal.h"

#include <iconv.h>
#include <unistd.h>

namespace platform {
namespace {

// Indexed by descriptor; slot 0 stays false, and so does everything until detection runs.
bool gUtf8Terminal[3] = {};

}  // namespace

void DetectUtf8Terminals(bool localeIsUtf8) {
  for (int fd = 1; fd <= 2; ++fd) gUtf8Terminal[fd] = localeIsUtf8 && isatty(fd) == 1;
}

bool ShowsUtf8(int fd) { return fd >= 1 && fd <= 2 && gUtf8Terminal[fd]; }

std::string ShiftJisToUtf8(std::string_view text) {
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string converted(text.size() * 3 / 2 + 4, '\0');  // a double-byte character takes 3
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* out = converted.data();
  std::size_t outLeft = converted.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return std::string(text);
  // Cuts the unused tail: two kanji (4 bytes) get 10 bytes, fill 6 and leave 4.
  converted.resize(converted.size() - outLeft);
  return converted;
}

}  // namespace platform
