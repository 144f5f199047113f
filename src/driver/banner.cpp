#include "driver/banner.h"

void ShowBanner(SwitchCode) {
  // The banner's lines come with the usage and version texts; until then banner mode prints
  // nothing.
}
