#include "compare/load_sorted_lines.h"

#include "driver/console.h"
#include "driver/run_failure.h"
#include "driver/texts.h"
#include "platform/platform.h"

void LoadSortedLines(InputSide& side, std::string_view name) {
  platform::FileContent content;
  if (auto error = platform::ReadWholeFile(name, content)) {
    throw InputOpenFailure(platform::FullPath(name), *error);
  }
  side.lines.lines = SplitLines(std::string_view(content.bytes.get(), content.size));
  side.lines.text = std::move(content.bytes);
  if (side.lines.count() == 0) {
    PrintFixed("\"");
    PrintPassed(name);
    PrintFixed("\"");
    PrintFixed(kZeroLinesText);
    PrintFixed(kLineEnd);
    side.exhausted = true;
    return;
  }
  SortLines(side.lines.lines);
}
