// The split of a list against the byte-by-byte model of the line-end rules.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compare/lines/line_list.h"
#include "support/line_model.h"
#include "support/loaded_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LineList list = SplitList(text);
  const std::vector<std::string_view> expected = ModelLines(text);
  if (list.count() != expected.size()) std::abort();
  // Counted before the entries were made, which are allocated once.
  if (list.entries.capacity() != expected.size()) std::abort();
  for (std::size_t i = 0; i < list.count(); ++i) {
    const std::string_view line = list.line(i);
    if (line != expected[i]) std::abort();
    // A long line is a view into the list's text, within it.
    if (!IsInline(list.entries[i]) &&
        (line.data() < list.text.get() || line.data() + line.size() > list.text.get() + size)) {
      std::abort();
    }
  }
  return 0;
}
