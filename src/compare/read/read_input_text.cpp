/*
 * Takes an input from opening through the size limit and one threaded read to a final check
 * against the file, then hands the buffer to the caller.
 */
#include "compare/read/read_input_text.h"

#include <span>

#include "base/run_failure.h"
#include "compare/lines/line_entry.h"
#include "compare/read/input_unchanged.h"
#include "compare/read/read_input.h"

InputText ReadInputText(std::string_view name) {
  platform::InputFile file;
  OpenInput(name, file);
  // Made only once the open succeeded; every later throw still closes the file.
  const ClosingInput closing{file};
  InputText text;
  text.identity = file.identity;
  text.lastWrite = *file.lastWrite;
  text.fileSize = file.size;
  // Refused from its size alone: reading it first would only fill the memory for nothing.
  if (file.size > kLargestText) throw MemoryFailure();
  const auto size = static_cast<std::size_t>(file.size);
  text.bytes = std::make_unique_for_overwrite<char[]>(size + kTextSlack);
  platform::AskForLargePages(text.bytes.get(), size);
  text.size = ReadInputStretch(file, name, 0, std::span<char>(text.bytes.get(), size),
                               ProgressPhase::kReading);
  // Bytes are read again only where the status moved while size and last-write time did not.
  CheckUnchangedFrom(file, name, std::span<const char>(text.bytes.get(), text.size));
  return text;
}
