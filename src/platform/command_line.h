// Splitting a raw command line into arguments (used on Windows, where a process gets one string).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Returns the arguments after the program name. Blanks are the bytes 1 to 32; double quotes group
// and are dropped; there is no escape; an empty quote pair where an argument would begin is
// skipped; an argument that still comes out empty ends the list. isLeadByte steps over double-byte
// characters.
std::vector<std::string> SplitCommandLine(std::string_view line, bool (*isLeadByte)(char));
