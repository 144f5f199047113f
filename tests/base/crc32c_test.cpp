#include "base/crc32c.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The check values of the CRC-32C as published (RFC 3720's test patterns among them).
TEST(Crc32c, GivesThePublishedValues) {
  struct Case {
    std::string bytes;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000},
      {"a", 0xC1D04330},
      {"123456789", 0xE3069283},
      {std::string(32, '\0'), 0x8A9136AA},
      {std::string(32, '\xFF'), 0x62A8AB43},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Crc32c(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes.size() << " bytes";
    EXPECT_EQ(Crc32cByTable(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes.size() << " bytes";
  }
}

// The instruction and the table agree at every length and alignment.
TEST(Crc32c, InstructionAndTableAgree) {
  std::mt19937 generator(5);
  std::string bytes(70000 + 8, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  for (std::size_t size : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 4096u, 65536u, 69999u}) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      EXPECT_EQ(Crc32c(bytes.data() + offset, size), Crc32cByTable(bytes.data() + offset, size))
          << size << " bytes at " << offset;
    }
  }
}

}  // namespace
