// The failure path's report on standard error.
#pragma once

#include "driver/run_failure.h"

// Finds what the report needs from the system, before anything can fail.
void PrepareFailureReport();

// Writes the three-line report; errors while writing it are ignored. Allocates nothing.
void ReportFailure(const RunFailure& failure);
