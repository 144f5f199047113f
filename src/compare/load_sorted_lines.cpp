#include "compare/load_sorted_lines.h"

#include "base/console.h"
#include "base/run_failure.h"
#include "base/texts.h"
#include "platform/platform.h"

void LoadSortedLines(InputSide& side, std::string_view name, SortScratch& scratch) {
  platform::FileContent content;
  if (auto error = platform::ReadWholeFile(name, kLargestText, content)) {
    throw InputOpenFailure(platform::FullPath(name), platform::SystemErrorText(*error));
  }
  // Refused from its size alone: reading it first would only fill the memory for nothing.
  if (content.tooLarge) throw MemoryFailure();
  side.source = content.identity;
  side.lines.text = std::move(content.bytes);
  SplitLineList(side.lines, content.size);
  if (side.lines.count() == 0) {
    PrintFixed("\"");
    PrintPassed(name);
    PrintFixed("\"");
    PrintFixed(kZeroLinesText);
    PrintFixed(kLineEnd);
    side.exhausted = true;
    return;
  }
  SortLineList(side.lines, scratch);
}
