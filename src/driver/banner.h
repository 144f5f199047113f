// The usage and version banner, printed when a run does not compare.
#pragma once

#include "driver/switch_scanner.h"

void ShowBanner(SwitchCode code);
