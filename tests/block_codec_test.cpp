/*
 * Packs blocks and unpacks them again, expecting the same bytes, first for chosen shapes and then
 * for random mixtures of new bytes and repeats. The unpacker is told how many bytes must come out,
 * and the last test expects false when the packed bytes do not yield exactly that many or are
 * malformed. The random generators have fixed seeds, so a failing block comes back on the next
 * run.
 */
#include "compare/runs/block_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/shown_bytes.h"

namespace {

// The buffer must have its full bound before the call, because PackBlock writes through a bare
// pointer; the count it returns then cuts the string to the packed bytes.
std::string Pack(const std::string& text) {
  PackTable table;
  std::string packed(PackedBound(text.size()), '\0');
  packed.resize(PackBlock(text.data(), text.size(), packed.data(), table));
  return packed;
}

// Sorted log lines, as a run holds them: long common heads, and words that come back.
std::string SortedLogLines(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += "2025-06-14T03:14:" + std::to_string(10 + i / 90) + "." +
            std::to_string(100000 + i * 37) + " 10.0." + std::to_string(i % 7) + ".9 GET/orders/" +
            std::to_string(i * 7919 % 100000) + " 200\n";
  }
  // The loop stops after a whole line, so the text is cut to the exact size and may end inside a
  // line.
  text.resize(bytes);
  return text;
}

// Bytes run from 0 to alphabet - 1, so 256 allows every value. The same seed gives the same bytes:
// two calls joined make a text whose second half repeats its first.
std::string RandomBytes(std::size_t bytes, unsigned seed, int alphabet) {
  std::mt19937 generator(seed);
  std::string text(bytes, '\0');
  for (char& byte : text) byte = static_cast<char>(generator() % alphabet);
  return text;
}

struct CodecCase {
  const char* name;
  std::string text;
};

// Each block comes back as it was, and within the bound; sorted lines take about half.
TEST(BlockCodec, GivesBackEveryBlock) {
  // The last text passes its length, since a plain literal would end at the first NUL: three times
  // four bytes, a blank and a z make 14.
  const CodecCase cases[] = {
      {"empty", ""},
      {"one byte", "a"},
      {"shorter than a copy and its tail", "abcabcabcab"},
      {"one byte repeated: copies that overlap themselves", std::string(5000, 'x')},
      {"a short pattern repeated", std::string(3000, 'x') + "abcdefg" + std::string(3000, 'x')},
      {"a copy longer than 270 bytes",
       "head" + std::string(300, 'q') + "|" + std::string(300, 'q')},
      {"more than 270 literals", RandomBytes(400, 1, 256) + RandomBytes(400, 1, 256)},
      {"random bytes, which do not pack", RandomBytes(kLargestBlock, 2, 256)},
      {"few distinct bytes", RandomBytes(kLargestBlock, 3, 3)},
      {"sorted log lines, a whole block", SortedLogLines(kLargestBlock)},
      {"bytes above 0x7F and NULs",
       std::string("\x82\xA0\0\xFF\x82\xA0\0\xFF\x82\xA0\0\xFF z", 14)},
  };
  for (const CodecCase& c : cases) {
    const std::string packed = Pack(c.text);
    EXPECT_LE(packed.size(), PackedBound(c.text.size())) << c.name;
    std::string back(c.text.size(), '\0');
    ASSERT_TRUE(UnpackBlock(packed.data(), packed.size(), back.data(), back.size())) << c.name;
    EXPECT_EQ(back, c.text) << c.name << ": " << ShownBytes(back.substr(0, 80));
  }
  EXPECT_LT(Pack(SortedLogLines(kLargestBlock)).size(), kLargestBlock * 6 / 10);
}

// Blocks drawn from a small alphabet with many repeats of earlier stretches at every distance.
TEST(BlockCodec, GivesBackRandomBlocksWithRepeats) {
  std::mt19937 generator(20261219);
  for (int round = 0; round < 300; ++round) {
    // Every tenth round may come near the largest block, the others stay below 2000 bytes. A size
    // of 0 is possible and tests an empty block.
    const std::size_t size = generator() % (round % 10 == 0 ? kLargestBlock : 2000);
    std::string text;
    while (text.size() < size) {
      // The check for an empty text comes first, as the modulo below would otherwise divide by
      // zero.
      if (!text.empty() && generator() % 2 == 0) {
        const std::size_t from = generator() % text.size();
        const std::size_t length = 1 + generator() % 300;
        // Reads the text while it grows, so a stretch may run into its own copy: from the last
        // byte with length 5, that byte is repeated five times.
        for (std::size_t i = 0; i < length; ++i) text.push_back(text[from + i]);
      } else {
        text.push_back(static_cast<char>('a' + generator() % 4));
      }
    }
    // The last stretch can overshoot the size by up to 299 bytes.
    text.resize(size);
    const std::string packed = Pack(text);
    std::string back(size, '\0');
    ASSERT_TRUE(UnpackBlock(packed.data(), packed.size(), back.data(), size)) << "round " << round;
    ASSERT_EQ(back, text) << "round " << round;
  }
}

// A run file that gives back other bytes than were written must be refused, never read past.
TEST(BlockCodec, RefusesWhatIsNoSuchBlock) {
  const std::string text = SortedLogLines(4000);
  const std::string packed = Pack(text);
  std::string back(text.size(), '\0');
  // Cut short anywhere: too few bytes come out, or a step ends inside.
  for (std::size_t size = 0; size < packed.size(); size += 7) {
    EXPECT_FALSE(UnpackBlock(packed.data(), size, back.data(), back.size())) << size;
  }
  EXPECT_FALSE(UnpackBlock(packed.data(), packed.size(), back.data(), back.size() - 1));
  EXPECT_FALSE(UnpackBlock(packed.data(), packed.size(), back.data(), back.size() + 1));
  // As the cases show, the first byte's high four bits count the literals, and a copy's distance
  // follows in two bytes, low byte first. In the first case one literal is out when a copy asks
  // for distance 5; 0x50 promises five literals where two follow.
  const struct {
    const char* name;
    std::string bytes;
  } broken[] = {
      {"a copy from before the start", std::string("\x10"
                                                   "a"
                                                   "\x05\x00",
                                                   4)},
      {"a copy from distance 0", std::string("\x10"
                                             "a"
                                             "\x00\x00",
                                             4)},
      {"literals past the end", std::string("\x50"
                                            "ab",
                                            3)},
      {"a length extension that never ends", std::string("\xF0\xFF\xFF", 3)},
      {"a copy's distance cut off", std::string("\x10"
                                                "a"
                                                "\x01",
                                                3)},
  };
  for (const auto& b : broken) {
    std::string out(64, '\0');
    EXPECT_FALSE(UnpackBlock(b.bytes.data(), b.bytes.size(), out.data(), 9)) << b.name;
  }
}

}  // namespace
