/*
 * Sets up the platform layer before the run that depends on it.
 */
#include "driver/run_program.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::StartUp();
  return RunProgram(argc, argv);
}
