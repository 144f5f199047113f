#include "compare/merge_sides.h"

#include <array>
#include <string>

#include "compare/file_names.h"

namespace {

void Classify(InputSide& side, LineWriter& writer, std::int64_t& count) {
  WriteCurrentLine(side, writer);
  ++count;
  NextDistinctLine(side);
}

// The markers of the five result files, in the order in which they are created and closed.
constexpr std::array<std::string_view, 5> kResultMarkers = {
    kDuplicateMarker, kDifferenceMarker, kDuplicateMarker, kDifferenceMarker, kSameValueMarker};

std::array<LineWriter*, 5> WritersInOrder(ComparisonRun& run) {
  return {&run.first.duplicateWriter, &run.first.differenceWriter, &run.second.duplicateWriter,
          &run.second.differenceWriter, &run.sameValueWriter};
}

}  // namespace

void MergeSides(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument) {
  const std::array<LineWriter*, 5> writers = WritersInOrder(run);
  const std::array<std::string_view, 5> arguments = {firstArgument, firstArgument, secondArgument,
                                                     secondArgument, firstArgument};
  const platform::FileIdentity inputs[] = {run.first.source, run.second.source};
  std::array<std::string, 5> names;
  for (std::size_t i = 0; i < writers.size(); ++i) {
    names[i] = MarkedFileName(arguments[i], kResultMarkers[i]);
    writers[i]->prepare();
  }
  // Nothing is emptied before all five are held: a run that cannot have one of them, because
  // another run still writes it, say, leaves every result file as it was.
  for (std::size_t i = 0; i < writers.size(); ++i) writers[i]->open(names[i]);
  for (const LineWriter* writer : writers) writer->refuseInput(inputs);
  for (LineWriter* writer : writers) writer->empty();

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

  for (LineWriter* writer : writers) writer->close();
}

void AbandonWriters(ComparisonRun& run) {
  for (LineWriter* writer : WritersInOrder(run)) AbandonWriter(*writer);
}
