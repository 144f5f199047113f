/*
 * Checks that SplitCommandLine leaves out the program's name and splits at blanks.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace {

bool NoLeadBytes(char) { return false; }

TEST(SplitCommandLine, Basic) {
  EXPECT_EQ(SplitCommandLine("prog a b", NoLeadBytes), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
