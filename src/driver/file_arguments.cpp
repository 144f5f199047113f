#include "driver/file_arguments.h"

#include <string>

#include "base/file_names.h"
#include "base/texts.h"
#include "compare/result_files.h"
#include "platform/platform.h"

namespace {

// The same lookup the summary makes for its time stamp, so every input that passes can be given
// one. A pipe, socket or device counts as missing, as a folder does: it has no size to read whole,
// and no folder to hold result files beside it.
bool NamesExistingFile(std::string_view name) {
  if (name.empty()) return false;
  const auto entry = platform::FindFirstEntry(name);
  return entry && entry->isRegularFile && entry->lastWrite;
}

// A result file named like an input, or a link to it, would replace that input.
bool ResultNamesInput(std::string_view firstArgument, std::string_view secondArgument) {
  for (const ResultFile& file : kResultFiles) {
    const std::string result = ResultFileName(file, firstArgument, secondArgument);
    for (const std::string_view input : {firstArgument, secondArgument}) {
      if (NameSameFile(result, input) || platform::AreSameExistingFile(result, input)) return true;
    }
  }
  return false;
}

}  // namespace

bool NameSameFile(std::string_view a, std::string_view b) {
  const std::string fullA = platform::FullPath(platform::FoldFileNameCase(a));
  const std::string fullB = platform::FullPath(platform::FoldFileNameCase(b));
  // A name the system cannot expand is no evidence of sameness.
  return !fullA.empty() && fullA == fullB;
}

std::optional<std::string_view> FileArgumentFault(std::string_view firstArgument,
                                                  std::string_view secondArgument) {
  if (!NamesExistingFile(firstArgument)) return kFirstArgumentMissingText;
  if (!NamesExistingFile(secondArgument)) return kSecondArgumentMissingText;
  if (NameSameFile(firstArgument, secondArgument)) return kSameFileText;
  if (ResultNamesInput(firstArgument, secondArgument)) return kResultNamesInputText;
  return std::nullopt;
}
