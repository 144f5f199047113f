// The driver: one run from the switch scan to the exit code.
#pragma once

// Runs linemate on the command line that main received; returns the exit code.
int RunProgram(int argc, char** argv);
