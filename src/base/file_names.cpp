#include "base/file_names.h"

#include "base/double_byte.h"
#include "platform/platform.h"

namespace {

// Scans from the last byte towards the first for a delimiter or, when wanted, a '.', passing over
// second bytes of double-byte characters. Returns the index found, or npos.
std::size_t FindLastStop(std::string_view text, bool stopAtDot) {
  for (std::size_t i = text.size(); i > 0; --i) {
    const char byte = text[i - 1];
    if (!platform::IsNameDelimiter(byte) && !(stopAtDot && byte == '.')) continue;
    if (IsSecondByte(text, i - 1)) {
      --i;  // skip the lead byte as well
      continue;
    }
    return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  const std::size_t stop = FindLastStop(path, false);
  return stop == std::string_view::npos ? path : path.substr(stop + 1);
}

std::string MarkedFileName(std::string_view argument, std::string_view marker) {
  std::size_t stop = FindLastStop(argument, true);
  if (stop == std::string_view::npos || argument[stop] != '.') stop = argument.size();
  std::string name(argument.substr(0, stop));
  name.append(marker);
  name.append(argument.substr(stop));
  return name;
}
