// The command-line splitter: no argument is empty; none holds a quote unless a lead byte took the
// quote as its second byte; a line without quotes splits at blanks; and it never reads past the
// line, with or without double-byte characters.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

bool NoLeadBytes(char) { return false; }

bool CodePage932LeadBytes(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

bool IsBlank(char byte) { return byte >= 1 && byte <= 32; }

std::vector<std::string> SplitAtBlanks(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (const char byte : line.substr(0, line.find('\0'))) {
    if (IsBlank(byte)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += byte;
    }
  }
  if (!word.empty()) words.push_back(word);
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool doubleByte = data[0] & 1;
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> arguments =
      SplitCommandLine(line, doubleByte ? CodePage932LeadBytes : NoLeadBytes);
  std::size_t total = 0;
  for (const std::string& argument : arguments) {
    if (argument.empty()) std::abort();
    if (!doubleByte && argument.find('"') != std::string::npos) std::abort();
    total += argument.size();
  }
  if (total > line.size()) std::abort();
  if (!doubleByte && line.find('"') == std::string::npos && arguments != SplitAtBlanks(line)) {
    std::abort();
  }
  return 0;
}
