// Inputs no text editor would write, and names at the edges of what the system takes: every
// result file must come out as the model of the comparison says, byte for byte.
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/comparison_model.h"
#include "support/expected_texts.h"
#include "support/program_test.h"

namespace {

// Random bytes from low to high, both included, from a fixed seed.
std::string RandomBytes(std::size_t size, int low, int high, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(low, high);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(byte(random));
  return bytes;
}

std::string Repeated(std::string_view text, std::size_t times) {
  std::string repeated;
  repeated.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

using Inputs = std::pair<std::string, std::string>;

Inputs RandomBytesWithoutNul() {
  // Lines of any length, cut by the CR and LF among the bytes; the second input shares a stretch
  // of the first, so the two have lines in common.
  const std::string first = RandomBytes(256 * 1024, 1, 255, 7);
  return {first, RandomBytes(64 * 1024, 1, 255, 8) + "\n" + first.substr(100000, 50000)};
}

Inputs NulEarlyAndLate() {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "line " + std::to_string(i % 7000) + "\r\n";
  return {"early\r\n" + std::string(1, '\0') + lines,
          lines + std::string(1, '\0') + "late\r\n" + lines};
}

Inputs RunsOfFF() {
  const std::string run(70000, '\xFF');  // longer than a result file's buffer
  return {"\xFF\r\n\xFF\xFF\r\n" + run + "\r\n\xFF\xFE\r\n" + run + "\r\n",
          run + "\r\n\xFF\xFF\xFF\r\n\xFE\xFF\r\n"};
}

Inputs OnlyCarriageReturns() { return {std::string(5000, '\r'), "\r\n\r"}; }

Inputs Utf16WithByteOrderMark() {
  // "ab", "cd" in UTF-16LE: the text ends at the NUL after 'a', so one line of three bytes.
  return {std::string("\xFF\xFE"
                      "a\0b\0\r\0\n\0c\0d\0\r\0\n\0",
                      18),
          "\xFF\xFE"
          "a\r\nab\r\n"};
}

Inputs ShiftJisText() {
  // 表 ソ 能 end in 0x5C, the byte of '\'; ﾃｽﾄ and ｱｲｳ are half-width katakana, one byte each.
  const std::string hyo = "\x95\x5C", so = "\x83\x5C", no = "\x94\x5C";
  const std::string tesuto = "\xC3\xBD\xC4", aiu = "\xB1\xB2\xB3";
  return {hyo + "\x8E\xA6\r\n" + so + "\x83\x74\x83\x67\r\n" + no + "\x97\xCD\r\n" + tesuto +
              "\r\n" + aiu + "\r\n" + hyo + "\\\r\n\\" + hyo + "\r\n" + tesuto + "\r\n",
          so + "\x83\x74\x83\x67\r\n" + tesuto + "\r\n" + hyo + "\r\n" + "\\" + hyo + "\r\n" + aiu +
              "\x83\x5C\r\n"};
}

Inputs MillionEmptyLines() { return {Repeated("\r\n", 1000000), "x\r\n\r\n"}; }

Inputs LineOf100Megabytes() {
  const std::string line(100000000, 'x');
  return {line, "short\r\n" + line + "\r\n"};
}

// One line in every line of both inputs, 17 MB of copies: written as a buffer of copies again and
// again, each input's duplicates file beside the other's.
Inputs OneLineCopiedThroughout() {
  const std::string line = RandomBytes(998, 'a', 'z', 9) + "\r\n";
  return {Repeated(line, 10001), Repeated(line, 7000)};
}

// Lines of a MiB alike but for their last bytes, some in both inputs, some copied: few lines
// that write 20 MB, one walk for each result file.
Inputs LongLinesAlikeButForTheirTails() {
  const std::string shared = RandomBytes(1 << 20, ' ', '~', 10);
  std::string first;
  std::string second;
  for (const int tail : {17, 3, 9, 3, 12, 0, 9, 3}) first += shared + std::to_string(tail) + "\n";
  for (const int tail : {12, 5, 5, 0, 30, 1, 17, 2}) second += shared + std::to_string(tail) + "\n";
  return {first, second};
}

struct ContentCase {
  const char* name;
  Inputs (*make)();
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

const ContentCase kContents[] = {
    {"RandomBytesWithoutNul", RandomBytesWithoutNul},
    {"NulEarlyAndLate", NulEarlyAndLate},
    {"RunsOfFF", RunsOfFF},
    {"OnlyCarriageReturns", OnlyCarriageReturns},
    {"Utf16WithByteOrderMark", Utf16WithByteOrderMark},
    {"ShiftJisText", ShiftJisText},
    {"MillionEmptyLines", MillionEmptyLines},
    {"LineOf100Megabytes", LineOf100Megabytes},
    {"OneLineCopiedThroughout", OneLineCopiedThroughout},
    {"LongLinesAlikeButForTheirTails", LongLinesAlikeButForTheirTails},
};

class ExtremeInput : public ProgramTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ExtremeInput, MatchesTheModel) {
  const auto [first, second] = GetParam().make();
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  ExpectRun(Run({"a.txt", "b.txt"}), 0,
            ZeroLinesLineOf("a.txt", first) + ZeroLinesLineOf("b.txt", second) +
                Summary("a.txt", "b.txt", expected),
            "");
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Contents, ExtremeInput, ::testing::ValuesIn(kContents),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
