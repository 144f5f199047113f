// The failure path's report on standard error.
#pragma once

#include "base/run_failure.h"

// Writes the three-line report; errors while writing it are ignored. Allocates nothing.
void ReportFailure(const RunFailure& failure);
