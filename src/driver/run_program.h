// The driver: one run from the switch scan to the exit code.
#pragma once

#include <string>
#include <vector>

// Runs linemate on the arguments after the program name; returns the exit code.
int RunProgram(const std::vector<std::string>& arguments);
