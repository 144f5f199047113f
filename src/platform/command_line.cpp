/*
 * Splits the line in one pass from left to right, with a quote state that starts afresh for each
 * argument. The first argument found is the program name and is dropped.
 */
#include "platform/command_line.h"

namespace {

bool IsBlank(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 1 && value <= 32;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line, bool (*isLeadByte)(char)) {
  // The line ends at a NUL byte as it would in the system's string.
  line = line.substr(0, line.find('\0'));
  std::vector<std::string> arguments;
  std::size_t p = 0;
  bool first = true;
  while (true) {
    while (p < line.size() && (IsBlank(line[p]) || line.substr(p, 2) == "\"\"")) {
      p += IsBlank(line[p]) ? 1 : 2;
    }
    if (p >= line.size()) break;
    std::string argument;
    bool quoted = false;
    // Blanks inside quotes belong to the argument: a"b c"d gives ab cd. An unclosed quote runs to
    // the end of the line.
    while (p < line.size() && (quoted || !IsBlank(line[p]))) {
      const char byte = line[p];
      if (byte == '"') {
        quoted = !quoted;
        ++p;
      } else if (isLeadByte(byte) && p + 1 < line.size()) {
        // Both bytes are copied together, so the second is not tested as a quote or blank.
        argument.append(line.substr(p, 2));
        p += 2;
      } else {
        argument.push_back(byte);
        ++p;
      }
    }
    if (argument.empty()) break;
    if (!first) arguments.push_back(std::move(argument));
    first = false;
  }
  return arguments;
}
