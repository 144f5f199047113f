// The line splitter against a byte-by-byte model of the line-end rules.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compare/line_list.h"

namespace {

std::vector<std::string> SplitByModel(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  const std::size_t end = std::min(text.find('\0'), text.size());
  while (p < end) {
    std::string line;
    while (p < end && text[p] != '\r' && text[p] != '\n') line += text[p++];
    lines.push_back(line);
    if (p < end && text[p] == '\r') ++p;
    if (p < end && text[p] == '\n') ++p;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = SplitLines(text);
  const std::vector<std::string> expected = SplitByModel(text);
  if (lines.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != expected[i]) std::abort();
    // Every line is a view into the text itself.
    if (!lines[i].empty() &&
        (lines[i].data() < text.data() || lines[i].data() > text.data() + size)) {
      std::abort();
    }
  }
  return 0;
}
