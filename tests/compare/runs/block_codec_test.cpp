#include "compare/runs/block_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/shown_bytes.h"

#ifdef LINEMATE_LZ4
#include <lz4.h>
#include <lz4hc.h>
#endif

namespace {

std::string Pack(const std::string& text) {
  PackTable table;
  std::string packed(PackedBound(text.size()), '\0');
  packed.resize(PackBlock(text.data(), text.size(), packed.data(), table));
  return packed;
}

// The reference packers of the format's own library, where the build found it (liblz4, on Linux).
enum class Lz4Packer { kDefault, kFast, kHigh };
constexpr Lz4Packer kLz4Packers[] = {Lz4Packer::kDefault, Lz4Packer::kFast, Lz4Packer::kHigh};
const char* const kLz4PackerNames[] = {"LZ4_compress_default", "LZ4_compress_fast (9)",
                                       "LZ4_compress_HC (12)"};

#ifdef LINEMATE_LZ4
constexpr bool kHaveLz4 = true;

std::string Lz4Pack(const std::string& text, Lz4Packer packer) {
  std::string packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(text.size()))),
                     '\0');
  const int size = static_cast<int>(text.size());
  const int room = static_cast<int>(packed.size());
  int written = 0;
  switch (packer) {
    case Lz4Packer::kDefault:
      written = LZ4_compress_default(text.data(), packed.data(), size, room);
      break;
    case Lz4Packer::kFast:
      written = LZ4_compress_fast(text.data(), packed.data(), size, room, 9);
      break;
    case Lz4Packer::kHigh:
      written = LZ4_compress_HC(text.data(), packed.data(), size, room, LZ4HC_CLEVEL_MAX);
      break;
  }
  packed.resize(static_cast<std::size_t>(written));
  return packed;
}

// What liblz4 unpacks from packed into expanded bytes; nothing where it refuses the block or
// gives other than expanded bytes.
std::optional<std::string> Lz4Unpack(const std::string& packed, std::size_t expanded) {
  std::string text(expanded, '\0');
  const int written = LZ4_decompress_safe(
      packed.data(), text.data(), static_cast<int>(packed.size()), static_cast<int>(expanded));
  if (written != static_cast<int>(expanded)) return std::nullopt;
  return text;
}
#else
constexpr bool kHaveLz4 = false;
std::string Lz4Pack(const std::string&, Lz4Packer) { return ""; }
std::optional<std::string> Lz4Unpack(const std::string&, std::size_t) { return std::nullopt; }
#endif

std::optional<std::string> Unpack(const std::string& packed, std::size_t expanded) {
  std::string text(expanded, '\0');
  if (!UnpackBlock(packed.data(), packed.size(), text.data(), expanded)) return std::nullopt;
  return text;
}

// Sorted log lines, as a run holds them: long common heads, and words that come back.
std::string SortedLogLines(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += "2025-06-14T03:14:" + std::to_string(10 + i / 90) + "." +
            std::to_string(100000 + i * 37) + " 10.0." + std::to_string(i % 7) + ".9 GET/orders/" +
            std::to_string(i * 7919 % 100000) + " 200\n";
  }
  text.resize(bytes);
  return text;
}

std::string RandomBytes(std::size_t bytes, unsigned seed, int alphabet) {
  std::mt19937 generator(seed);
  std::string text(bytes, '\0');
  for (char& byte : text) byte = static_cast<char>(generator() % alphabet);
  return text;
}

// A block from a small alphabet with many repeats of earlier stretches at every distance; one in
// ten is up to a whole block long.
std::string RandomBlockWithRepeats(std::mt19937& generator, int round) {
  const std::size_t size = generator() % (round % 10 == 0 ? kLargestBlock : 2000);
  std::string text;
  while (text.size() < size) {
    if (!text.empty() && generator() % 2 == 0) {
      const std::size_t from = generator() % text.size();
      const std::size_t length = 1 + generator() % 300;
      for (std::size_t i = 0; i < length; ++i) text.push_back(text[from + i]);
    } else {
      text.push_back(static_cast<char>('a' + generator() % 4));
    }
  }
  text.resize(size);
  return text;
}

struct CodecCase {
  std::string name;
  std::string text;
};

// The blocks at the format's edges: too short for a copy or just long enough, copies that overlap
// themselves, long lengths, the farthest distances, and what runs hold.
std::vector<CodecCase> EdgeBlocks() {
  std::vector<CodecCase> cases = {
      {"empty", ""},
      {"one byte repeated: copies that overlap themselves", std::string(5000, 'x')},
      {"one byte, a whole block", std::string(kLargestBlock, 'x')},
      {"a short pattern repeated", std::string(3000, 'x') + "abcdefg" + std::string(3000, 'x')},
      {"a copy longer than 270 bytes",
       "head" + std::string(300, 'q') + "|" + std::string(300, 'q')},
      {"more than 270 literals", RandomBytes(400, 1, 256) + RandomBytes(400, 1, 256)},
      {"random bytes, which do not pack", RandomBytes(kLargestBlock, 2, 256)},
      {"few distinct bytes", RandomBytes(kLargestBlock, 3, 3)},
      {"sorted log lines, a whole block", SortedLogLines(kLargestBlock)},
      {"one line repeated, as duplicates lie in a run",
       [] {
         std::string text;
         while (text.size() < 20000) text += "ERROR 2025-06-14 disk full on /var\n";
         return text;
       }()},
      {"bytes above 0x7F and NULs",
       std::string("\x82\xA0\0\xFF\x82\xA0\0\xFF\x82\xA0\0\xFF z", 14)},
  };
  // Up to 13 bytes a block is all literals, whatever repeats; from 13 on a copy may start at the
  // second byte.
  for (std::size_t size = 1; size <= 14; ++size) {
    cases.push_back({std::to_string(size) + " bytes of one", std::string(size, 'a')});
    cases.push_back({std::to_string(size) + " bytes of abc", std::string("abcabcabcabcab", size)});
  }
  // The same random stretch at both ends, one byte between: a copy from about 64 KiB back.
  std::string far = RandomBytes(kLargestBlock, 4, 256);
  std::fill(far.begin() + 64, far.end() - 100, 'x');
  std::copy_n(far.begin(), 64, far.end() - 100);
  cases.push_back({"a copy from nearly 64 KiB back", far});
  return cases;
}

// Each block comes back as it was, and within the bound; sorted lines take about half.
TEST(BlockCodec, GivesBackEveryBlock) {
  for (const CodecCase& c : EdgeBlocks()) {
    const std::string packed = Pack(c.text);
    EXPECT_LE(packed.size(), PackedBound(c.text.size())) << c.name;
    const std::optional<std::string> back = Unpack(packed, c.text.size());
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(*back, c.text) << c.name << ": " << ShownBytes(back->substr(0, 80));
  }
  EXPECT_LT(Pack(SortedLogLines(kLargestBlock)).size(), kLargestBlock * 6 / 10);
  EXPECT_LT(Pack(std::string(kLargestBlock, 'x')).size(), kLargestBlock / 200);
}

TEST(BlockCodec, GivesBackRandomBlocksWithRepeats) {
  std::mt19937 generator(20261219);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomBlockWithRepeats(generator, round);
    const std::optional<std::string> back = Unpack(Pack(text), text.size());
    ASSERT_TRUE(back) << "round " << round;
    ASSERT_EQ(*back, text) << "round " << round;
  }
}

struct BrokenBlock {
  const char* name;
  std::string bytes;
  std::size_t expanded;
};

// Blocks whose steps are whole but which break the format's limits at the end of a block.
const BrokenBlock kBrokenEnds[] = {
    {"nothing at all", "", 0},
    {"a copy ends the block",
     std::string("\x18"
                 "a\x01\x00",
                 4),
     13},
    {"a copy ends in the last 5 bytes",
     std::string("\x1F"
                 "a\x01\x00\x00"
                 "\x40"
                 "bcde",
                 10),
     24},
    {"a copy starts in the last 12 bytes",
     std::string("\x80"
                 "abcdefgh\x04\x00"
                 "\x50"
                 "ijklm",
                 17),
     17},
};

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
  const BrokenBlock broken[] = {
      {"a copy from before the start",
       std::string("\x10"
                   "a"
                   "\x05\x00",
                   4),
       9},
      {"a copy from distance 0",
       std::string("\x10"
                   "a"
                   "\x00\x00",
                   4),
       9},
      {"literals past the end",
       std::string("\x50"
                   "ab",
                   3),
       9},
      {"a length extension that never ends", std::string("\xF0\xFF\xFF", 3), 9},
      {"a copy's distance cut off",
       std::string("\x10"
                   "a"
                   "\x01",
                   3),
       9},
  };
  for (const BrokenBlock& b : broken) EXPECT_FALSE(Unpack(b.bytes, b.expanded)) << b.name;
  for (const BrokenBlock& b : kBrokenEnds) EXPECT_FALSE(Unpack(b.bytes, b.expanded)) << b.name;
}

// The format's reference library reads every block that PackBlock writes, and refuses the ends
// that UnpackBlock refuses.
TEST(BlockCodecAgainstLz4, Lz4UnpacksOurBlocks) {
  if (!kHaveLz4) GTEST_SKIP() << "built without liblz4 (Debian: liblz4-dev)";
  for (const CodecCase& c : EdgeBlocks()) {
    const std::optional<std::string> back = Lz4Unpack(Pack(c.text), c.text.size());
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(*back, c.text) << c.name;
  }
  std::mt19937 generator(20261220);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomBlockWithRepeats(generator, round);
    const std::optional<std::string> back = Lz4Unpack(Pack(text), text.size());
    ASSERT_TRUE(back) << "round " << round;
    ASSERT_EQ(*back, text) << "round " << round;
  }
  for (const BrokenBlock& b : kBrokenEnds) EXPECT_FALSE(Lz4Unpack(b.bytes, b.expanded)) << b.name;
}

// ... and UnpackBlock reads every block that the reference packers write, fast and thorough.
TEST(BlockCodecAgainstLz4, UnpacksLz4Blocks) {
  if (!kHaveLz4) GTEST_SKIP() << "built without liblz4 (Debian: liblz4-dev)";
  for (std::size_t p = 0; p < std::size(kLz4Packers); ++p) {
    for (const CodecCase& c : EdgeBlocks()) {
      const std::optional<std::string> back =
          Unpack(Lz4Pack(c.text, kLz4Packers[p]), c.text.size());
      ASSERT_TRUE(back) << kLz4PackerNames[p] << ", " << c.name;
      EXPECT_EQ(*back, c.text) << kLz4PackerNames[p] << ", " << c.name;
    }
    std::mt19937 generator(20261221);
    for (int round = 0; round < 100; ++round) {
      const std::string text = RandomBlockWithRepeats(generator, round);
      const std::optional<std::string> back = Unpack(Lz4Pack(text, kLz4Packers[p]), text.size());
      ASSERT_TRUE(back) << kLz4PackerNames[p] << ", round " << round;
      ASSERT_EQ(*back, text) << kLz4PackerNames[p] << ", round " << round;
    }
  }
}

}  // namespace
