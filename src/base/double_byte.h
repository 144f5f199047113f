// Double-byte characters of the code page: which byte of a text is the second byte of one.
#pragma once

#include <cstddef>
#include <string_view>

// True when the byte at index is the second byte of a double-byte character: the unbroken run of
// lead bytes just before it has an odd length.
bool IsSecondByte(std::string_view text, std::size_t index);
