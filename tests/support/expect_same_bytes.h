// The check that two byte strings are equal, with both shown readably when they are not.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/shown_bytes.h"

inline void ExpectSameBytes(std::string_view actual, std::string_view expected,
                            const std::string& what) {
  const std::string mismatch = Mismatch(actual, expected);
  if (!mismatch.empty()) ADD_FAILURE() << what << mismatch;
}
