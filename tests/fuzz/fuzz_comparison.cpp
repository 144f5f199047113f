// The whole comparison of two fuzzed inputs, real files included, against the plain model of the
// comparison.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compare/load/load_sorted_inputs.h"
#include "compare/merge/merge_sides.h"
#include "platform/platform.h"
#include "support/line_model.h"
#include "support/test_files.h"

namespace {

// Set once before the first input; every input then writes its a.txt and b.txt over the last ones
// here.
std::string gFolder;

void ExpectFile(const std::string& name, const std::string& expected) {
  if (ReadFileBytes(gFolder + "/" + name) != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = MakeFreshFolder("linemate-fuzz-").string();
  platform::StartUp();
  // The empty-input lines would drown the fuzzer's own output.
  const int quiet = open("/dev/null", O_WRONLY);
  // Only standard output goes to the null device; standard error stays open for the fuzzer's
  // reports.
  dup2(quiet, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes, low byte first, choose the cut. The remainder runs from 0 to size - 2, so
  // either text may be empty: with size 10 and bytes 5, 0 the cut is 5 % 9 = 5, giving texts of 5
  // and 3 bytes.
  const std::size_t split = (data[0] | data[1] << 8) % (size - 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view firstText = bytes.substr(0, split);
  const std::string_view secondText = bytes.substr(split);
  WriteFileBytes(gFolder + "/a.txt", firstText);
  WriteFileBytes(gFolder + "/b.txt", secondText);

  // Made anew for each input, and handed from the load to the merge, which must follow it.
  ComparisonRun run;
  SortScratch scratch;
  LoadSortedInputs(run, gFolder + "/a.txt", gFolder + "/b.txt", scratch);
  MergeSides(run, gFolder + "/a.txt", gFolder + "/b.txt");

  const ModelResults model = ModelComparison(firstText, secondText);
  ExpectFile("a.duplicate.txt", model.duplicates[0]);
  ExpectFile("a.difference.txt", model.differences[0]);
  ExpectFile("b.duplicate.txt", model.duplicates[1]);
  ExpectFile("b.difference.txt", model.differences[1]);
  // Shared by both sides, so there is one file, named after the first input.
  ExpectFile("a.samevalue.txt", model.sameValues);
  return 0;
}
