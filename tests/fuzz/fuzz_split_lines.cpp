// The line splitter against the byte-by-byte model of the line-end rules.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compare/line_list.h"
#include "support/line_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = SplitLines(text);
  const std::vector<std::string_view> expected = ModelLines(text);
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
