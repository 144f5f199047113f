// Result names and file names against a model that walks the name character by character from its
// start, under a single-byte and under the Shift_JIS code page.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_names.h"
#include "platform/platform.h"

namespace {

bool gShiftJis = false;

void UseCodePage(bool shiftJis) {
  if (shiftJis == gShiftJis) return;
  setenv("LC_ALL", shiftJis ? "ja_JP.SJIS" : "C", 1);
  platform::StartUp();
  gShiftJis = shiftJis;
  // Without the locale the test would only ever see one setting.
  if (shiftJis && !platform::IsLeadByte('\x95')) std::abort();
}

bool IsModelLeadByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return gShiftJis && ((value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC));
}

// Index of the last character that is one of stops, counting only bytes that begin a character.
std::size_t LastCharacterOf(std::string_view text, std::string_view stops) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); i += IsModelLeadByte(text[i]) ? 2 : 1) {
    if (stops.find(text[i]) != std::string_view::npos) found = i;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  UseCodePage(data[0] & 1);
  const std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::size_t delimiter = LastCharacterOf(name, "/");
  const std::string_view expectedFileName = delimiter == std::string::npos
                                                ? std::string_view(name)
                                                : std::string_view(name).substr(delimiter + 1);
  if (FileNameOf(name) != expectedFileName) std::abort();

  const std::size_t stop = LastCharacterOf(name, "./");
  const std::size_t insertAt = stop != std::string::npos && name[stop] == '.' ? stop : name.size();
  std::string expected = name;
  expected.insert(insertAt, ".duplicate");
  if (MarkedFileName(name, ".duplicate") != expected) std::abort();
  return 0;
}
