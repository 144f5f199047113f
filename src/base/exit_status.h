// The exit codes of linemate; no other code is ever produced.
#pragma once

inline constexpr int kExitSuccess = 0;        // banner printed, or comparison completed
inline constexpr int kExitFailure = 1;        // the run ended through the failure path
inline constexpr int kExitBadArguments = 99;  // an argument test failed
