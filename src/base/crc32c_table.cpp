#include <array>

#include "base/crc32c.h"

namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78;  // 0x1EDC6F41 reflected

// Eight tables, so that a word of eight bytes takes eight look-ups and no dependent shifts: table
// k gives the effect of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeTables() {
  CrcTables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
    tables[0][byte] = crc;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t before = tables[k - 1][byte];
      tables[k][byte] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  }
  return tables;
}

constexpr CrcTables kTables = MakeTables();

std::uint32_t Byte(const char* at) { return static_cast<unsigned char>(*at); }

}  // namespace

std::uint32_t Crc32cByTable(const char* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (; size >= 8; bytes += 8, size -= 8) {
    const std::uint32_t low =
        crc ^ (Byte(bytes) | Byte(bytes + 1) << 8 | Byte(bytes + 2) << 16 | Byte(bytes + 3) << 24);
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
          kTables[4][low >> 24] ^ kTables[3][Byte(bytes + 4)] ^ kTables[2][Byte(bytes + 5)] ^
          kTables[1][Byte(bytes + 6)] ^ kTables[0][Byte(bytes + 7)];
  }
  for (; size > 0; ++bytes, --size) crc = (crc >> 8) ^ kTables[0][(crc ^ Byte(bytes)) & 0xFF];
  return ~crc;
}
