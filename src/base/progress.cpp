#include "base/progress.h"

void BeginProgress(ProgressPhase, std::uint64_t) {}
void AddProgress(std::uint64_t) {}
void EndProgress() {}
