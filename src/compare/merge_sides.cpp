#include "compare/merge_sides.h"

#include <array>
#include <string>

#include "compare/result_files.h"

namespace {

void Classify(InputSide& side, LineWriter& writer, std::int64_t& count) {
  WriteCurrentLine(side, writer);
  ++count;
  NextDistinctLine(side);
}

// Each result file's writer is held and only then emptied; see MergeSides.
void OpenResultFiles(ComparisonRun& run, std::string_view firstArgument,
                     std::string_view secondArgument) {
  std::array<std::string, kResultFiles.size()> names;
  for (std::size_t i = 0; i < kResultFiles.size(); ++i) {
    names[i] = ResultFileName(kResultFiles[i], firstArgument, secondArgument);
    kResultFiles[i].writer(run).prepare();
  }
  // Nothing is emptied before all five are held: a run that cannot have one of them, because
  // another run still writes it, say, leaves every result file as it was.
  for (std::size_t i = 0; i < kResultFiles.size(); ++i) kResultFiles[i].writer(run).open(names[i]);
  const platform::FileIdentity inputs[] = {run.first.source, run.second.source};
  for (const ResultFile& file : kResultFiles) file.writer(run).refuseInput(inputs);
  for (const ResultFile& file : kResultFiles) file.writer(run).empty();
}

}  // namespace

void MergeSides(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument) {
  OpenResultFiles(run, firstArgument, secondArgument);

  InputSide& first = run.first;
  InputSide& second = run.second;
  NextDistinctLine(first);
  NextDistinctLine(second);
  while (!first.exhausted || !second.exhausted) {
    if (first.exhausted) {
      Classify(second, second.differenceWriter, second.differenceCount);
    } else if (second.exhausted) {
      Classify(first, first.differenceWriter, first.differenceCount);
    } else {
      const int order = CompareCurrentLines(first, second);
      if (order == 0) {
        WriteCurrentLine(first, run.sameValueWriter);
        ++run.sameValueCount;
        NextDistinctLine(first);
        NextDistinctLine(second);
      } else if (order < 0) {
        Classify(first, first.differenceWriter, first.differenceCount);
      } else {
        Classify(second, second.differenceWriter, second.differenceCount);
      }
    }
  }

  for (const ResultFile& file : kResultFiles) file.writer(run).close();
}

void AbandonWriters(ComparisonRun& run) {
  for (const ResultFile& file : kResultFiles) AbandonWriter(file.writer(run));
}
