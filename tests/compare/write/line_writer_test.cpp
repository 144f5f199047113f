#include "compare/write/line_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/expect_same_bytes.h"
#include "support/fresh_folder_test.h"

namespace {

// One call to the writer: a line (its line end added), bytes as they are, or pieces of bytes.
enum class Call { kLine, kBytes, kPieces };

struct Step {
  Call call;
  std::vector<std::size_t> sizes;  // one size, or a size a piece
};

constexpr std::size_t kBuffer = kWriterBufferSize;

// The writer cuts its gathered writes at whole buffers and keeps the rest: sizes that end on,
// just before and just past a buffer's end, pieces cut in their middle, empty pieces, more pieces
// than one gathered write takes, all after what the buffer holds already.
const std::vector<Step> kCases[] = {
    {{Call::kPieces, {kBuffer}}, {Call::kPieces, {kBuffer - 2, 1, 1}}},
    {{Call::kLine, {10}}, {Call::kPieces, {kBuffer - 13, 0, 7, 0}}, {Call::kLine, {kBuffer}}},
    {{Call::kLine, {3}}, {Call::kPieces, {kBuffer - 6}}, {Call::kPieces, {200000, 3}}},
    {{Call::kBytes, {kBuffer + 1}}, {Call::kPieces, std::vector<std::size_t>(150, 1000)}},
    {{Call::kPieces, std::vector<std::size_t>(130, kBuffer)}, {Call::kBytes, {5}}},
    {{Call::kPieces, {1, 0, 0}}, {Call::kPieces, {}}, {Call::kPieces, {3 * kBuffer - 1}}},
};

using LineWriterTest = FreshFolderTest;

// Bytes that differ from place to place, so that a piece out of place or written twice shows.
std::string Numbered(std::size_t size, std::uint32_t& seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>('a' + (seed >> 24) % 26);
  }
  return bytes;
}

// Runs the steps through a writer into out.txt and returns the bytes the file must hold.
std::string WriteSteps(const std::vector<Step>& steps) {
  LineWriter writer;
  writer.Prepare();
  writer.Open("out.txt");
  writer.Empty();
  std::string expected;
  std::uint32_t seed = 1;
  for (const Step& step : steps) {
    std::vector<std::string> parts;
    for (const std::size_t size : step.sizes) parts.push_back(Numbered(size, seed));
    if (step.call == Call::kLine) {
      writer.WriteLine(parts[0]);
      expected += parts[0] + std::string(kLineEnd);
    } else if (step.call == Call::kBytes) {
      writer.WriteBytes(parts[0]);
      expected += parts[0];
    } else {
      const std::vector<std::string_view> pieces(parts.begin(), parts.end());
      writer.WritePieces(pieces);
      for (const std::string& part : parts) expected += part;
    }
  }
  writer.Close();
  return expected;
}

TEST_F(LineWriterTest, FileHoldsEveryCallsBytesInOrder) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const std::string expected = WriteSteps(kCases[i]);
    ExpectSameBytes(ReadFile("out.txt"), expected, "out.txt");
  }
}

// Calls of every kind and size in a long seeded mix, as a merge of many ranges makes them.
TEST_F(LineWriterTest, MixedCallsKeepTheirOrder) {
  const std::size_t sizes[] = {0, 1, 7, 100, 4000, kBuffer - 1, kBuffer + 1, 100000};
  std::vector<Step> steps;
  std::uint64_t seed = 7;
  const auto next = [&seed](std::size_t below) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((seed >> 33) % below);
  };
  for (int i = 0; i < 40; ++i) {
    const auto call = static_cast<Call>(next(3));
    Step step{call, {}};
    const std::size_t count = call == Call::kPieces ? next(80) : 1;
    for (std::size_t p = 0; p < count; ++p) step.sizes.push_back(sizes[next(std::size(sizes))]);
    steps.push_back(step);
  }
  const std::string expected = WriteSteps(steps);
  ExpectSameBytes(ReadFile("out.txt"), expected, "out.txt");
}

}  // namespace
