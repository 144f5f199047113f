// Micro-benchmarks of the phases of a comparison on a generated pair: the read, the split, the
// sort (beside std::sort of views of the lines as a reference) and the merge into the five result
// files; and the sort of many copies of one long line, which needs no pair.
//
//   micro_benchmarks FIRST SECOND [--benchmark_filter=...]
//
// They run with the program's worker threads: LINEMATE_THREADS of them, or the processors.
// The result files go to the folder of FIRST, named a.bench.txt and b.bench.txt after the markers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/lines/line_list.h"
#include "compare/load/load_sorted_inputs.h"
#include "compare/merge/merge_sides.h"
#include "compare/sort/sort_lines.h"
#include "platform/platform.h"

namespace {

// Read as linemate reads its inputs, so that the text lies in the same kind of memory.
InputText gContent[2];
const char* gPath[2];
std::string gFolder;

// A list of its own, on a text read again as linemate reads it.
LineList SplitList(int which) {
  InputText content = ReadInputText(gPath[which]);
  LineList list;
  list.text = std::move(content.bytes);
  SplitLineList(list, content.size);
  return list;
}

// The read of the first input into fresh memory, its pieces as tasks, from the system's cache.
void BM_ReadInputText(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    const InputText text = ReadInputText(gPath[0]);
    size = text.size;
    benchmark::DoNotOptimize(text.bytes.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_SplitLineList(benchmark::State& state) {
  for (auto _ : state) {
    // A new list every time: the first touch of fresh memory is part of the cost.
    LineList list;
    list.text = std::move(gContent[0].bytes);
    SplitLineList(list, gContent[0].size);
    gContent[0].bytes = std::move(list.text);
    benchmark::DoNotOptimize(list.entries.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gContent[0].size));
}

void BM_SortLineList(benchmark::State& state) {
  LineList list = SplitList(0);
  const LineEntries unsorted = list.entries;
  for (auto _ : state) {
    state.PauseTiming();
    list.entries = unsorted;
    SortScratch scratch;  // fresh each time, as each run of the program has it
    state.ResumeTiming();
    SortLineList(list, scratch);
    benchmark::DoNotOptimize(list.entries.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * unsorted.size()));
}

// 760,000 copies of one 130-byte line: every 8 bytes of them are alike, down to their end.
void BM_SortCopiesOfALongLine(benchmark::State& state) {
  const std::string line = "2025-06-14T12:00:00.000000 10.0.0.1 GET /api/v1/users/12345 200 " +
                           std::string(130 - 64, 'x') + "\r\n";
  std::string text;
  for (int i = 0; i < 760000; ++i) text += line;
  LineList list;
  list.text = std::make_unique_for_overwrite<char[]>(text.size() + kTextSlack);
  std::memcpy(list.text.get(), text.data(), text.size());
  SplitLineList(list, text.size());
  const LineEntries unsorted = list.entries;
  for (auto _ : state) {
    state.PauseTiming();
    list.entries = unsorted;
    SortScratch scratch;
    state.ResumeTiming();
    SortLineList(list, scratch);
    benchmark::DoNotOptimize(list.entries.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * unsorted.size()));
}

// std::sort over views of the lines, for comparison with the program's own sort.
void BM_StdSort(benchmark::State& state) {
  const LineList list = SplitList(0);
  std::vector<std::string_view> unsorted;
  for (std::size_t i = 0; i < list.count(); ++i) unsorted.push_back(list.line(i));
  std::vector<std::string_view> lines;
  for (auto _ : state) {
    state.PauseTiming();
    lines = unsorted;
    state.ResumeTiming();
    std::sort(lines.begin(), lines.end(),
              [](std::string_view a, std::string_view b) { return CompareLines(a, b) < 0; });
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * unsorted.size()));
}

void BM_Merge(benchmark::State& state) {
  LineList sorted[2] = {SplitList(0), SplitList(1)};
  SortScratch scratch;
  for (LineList& list : sorted) SortLineList(list, scratch);
  const std::string first = gFolder + "a.bench.txt";
  const std::string second = gFolder + "b.bench.txt";
  for (auto _ : state) {
    state.PauseTiming();
    ComparisonRun run;
    run.first.lines.entries = sorted[0].entries;
    run.second.lines.entries = sorted[1].entries;
    run.first.lines.text = std::move(sorted[0].text);
    run.second.lines.text = std::move(sorted[1].text);
    state.ResumeTiming();
    MergeSides(run, first, second);
    state.PauseTiming();
    sorted[0].text = std::move(run.first.lines.text);
    sorted[1].text = std::move(run.second.lines.text);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(
      state.iterations() * (sorted[0].entries.size() + sorted[1].entries.size())));
}

BENCHMARK(BM_ReadInputText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLineList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortLineList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortCopiesOfALongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

bool ReadInput(const char* path, int which) {
  gPath[which] = path;
  try {
    gContent[which] = ReadInputText(path);
    return true;
  } catch (const RunFailure&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // As many threads as the program would take: LINEMATE_THREADS, or the processors.
  const WorkersRunning workers(ChooseThreadCount());
  if (argc != 3 || !ReadInput(argv[1], 0) || !ReadInput(argv[2], 1)) {
    std::fprintf(stderr, "usage: micro_benchmarks FIRST SECOND [--benchmark_...]\n");
    return 2;
  }
  const std::string_view first = argv[1];
  const std::size_t slash = first.rfind('/');
  gFolder = slash == std::string_view::npos ? "" : std::string(first.substr(0, slash + 1));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
