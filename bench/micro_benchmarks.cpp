// Micro-benchmarks of the three phases of a comparison on a generated pair: the split, the sort
// (against std::sort as the reference) and the merge into the five result files.
//
//   micro_benchmarks FIRST SECOND [--benchmark_filter=...]
//
// The result files go to the folder of FIRST, named after a.bench.txt and b.bench.txt.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "compare/line_list.h"
#include "compare/merge_sides.h"
#include "platform/platform.h"

namespace {

// Read as linemate reads its inputs, so that the text lies in the same kind of memory.
platform::FileContent gContent[2];
std::string_view gText[2];
std::string gFolder;

std::vector<std::string_view> SplitInput(int which) { return SplitLines(gText[which]); }

void BM_Split(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string_view> lines = SplitInput(0);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gText[0].size()));
}

template <void (*Sort)(std::vector<std::string_view>&)>
void SortBenchmark(benchmark::State& state) {
  const std::vector<std::string_view> unsorted = SplitInput(0);
  std::vector<std::string_view> lines;
  for (auto _ : state) {
    state.PauseTiming();
    lines = unsorted;
    state.ResumeTiming();
    Sort(lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * unsorted.size()));
}

void StdSort(std::vector<std::string_view>& lines) {
  std::sort(lines.begin(), lines.end(),
            [](std::string_view a, std::string_view b) { return CompareLines(a, b) < 0; });
}

void BM_SortLines(benchmark::State& state) { SortBenchmark<SortLines>(state); }
void BM_StdSort(benchmark::State& state) { SortBenchmark<StdSort>(state); }

void BM_Merge(benchmark::State& state) {
  std::vector<std::string_view> sorted[2] = {SplitInput(0), SplitInput(1)};
  for (auto& lines : sorted) SortLines(lines);
  const std::string first = gFolder + "a.bench.txt";
  const std::string second = gFolder + "b.bench.txt";
  for (auto _ : state) {
    state.PauseTiming();
    ComparisonRun run;
    run.first.lines.lines = sorted[0];
    run.second.lines.lines = sorted[1];
    state.ResumeTiming();
    MergeSides(run, first, second);
  }
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * (sorted[0].size() + sorted[1].size())));
}

// The least a merge must pay: one visit to the text of every line in sorted order.
void BM_WalkSorted(benchmark::State& state) {
  std::vector<std::string_view> lines = SplitInput(0);
  SortLines(lines);
  for (auto _ : state) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i + 32 < lines.size()) __builtin_prefetch(lines[i + 32].data());
      sum += static_cast<unsigned char>(lines[i].empty() ? 0 : lines[i][0]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

void BM_DistinctOnly(benchmark::State& state) {
  std::vector<std::string_view> lines = SplitInput(0);
  SortLines(lines);
  for (auto _ : state) {
    std::size_t distinct = 0;
    std::string_view previous;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i + 32 < lines.size()) __builtin_prefetch(lines[i + 32].data());
      if (i == 0 || lines[i] != previous) ++distinct;
      previous = lines[i];
    }
    benchmark::DoNotOptimize(distinct);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
void BM_MergeNoWrite(benchmark::State& state) {
  std::vector<std::string_view> sorted[2] = {SplitInput(0), SplitInput(1)};
  for (auto& lines : sorted) SortLines(lines);
  for (auto _ : state) {
    std::size_t i = 0, j = 0, same = 0, bytes = 0;
    const auto& a = sorted[0];
    const auto& b = sorted[1];
    while (i < a.size() && j < b.size()) {
      if (i + 32 < a.size()) __builtin_prefetch(a[i + 32].data());
      if (j + 32 < b.size()) __builtin_prefetch(b[j + 32].data());
      const int order = CompareLines(a[i], b[j]);
      if (order == 0) {
        ++same;
        bytes += a[i].size();
        ++i;
        ++j;
      } else if (order < 0) {
        bytes += a[i].size();
        ++i;
      } else {
        bytes += b[j].size();
        ++j;
      }
    }
    benchmark::DoNotOptimize(same + bytes);
  }
}
BENCHMARK(BM_MergeNoWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

bool ReadFile(const char* path, int which) {
  if (platform::ReadWholeFile(path, gContent[which])) return false;
  gText[which] = std::string_view(gContent[which].bytes.get(), gContent[which].size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 3 || !ReadFile(argv[1], 0) || !ReadFile(argv[2], 1)) {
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
