// Holding the program inside one open() call, so that a test can change the files around it at
// a known point of the run. A lease on a file (Linux) makes every open that conflicts with it
// wait until the holder gives the lease up: a read lease holds an open for writing, a write lease
// any open. While an opener waits, the lease reports the type it is to be broken to, so the test
// sees the program waiting without watching the clock. The kernel breaks a lease itself after
// /proc/sys/fs/lease-break-time (45 s by default), far beyond what a test does while it holds one.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <stdexcept>
#include <string>

#include "support/spawn.h"

class LeaseGate {
 public:
  // type: F_RDLCK to hold writers, F_WRLCK to hold readers as well. The file must exist, and no
  // other process may have it open for writing.
  LeaseGate(const std::string& path, int type) : type_(type) {
    // The breaker's open sends the holder SIGIO, which would end the test process.
    previous_ = std::signal(SIGIO, SIG_IGN);
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 || fcntl(fd_, F_SETLEASE, type) != 0) {
      if (fd_ >= 0) close(fd_);
      std::signal(SIGIO, previous_);
      throw std::runtime_error("cannot take a lease on " + path);
    }
  }
  LeaseGate(const LeaseGate&) = delete;
  LeaseGate& operator=(const LeaseGate&) = delete;
  ~LeaseGate() {
    Release();
    close(fd_);
    std::signal(SIGIO, previous_);
  }

  // Waits until some process waits in an open of the file; false when the run ended first.
  bool AwaitOpener(const std::future<ProgramRun>& run) const {
    using namespace std::chrono_literals;
    while (fcntl(fd_, F_GETLEASE) == type_) {
      if (run.wait_for(1ms) == std::future_status::ready) return false;
    }
    return true;
  }

  // Lets the waiting open go on.
  void Release() {
    if (released_) return;
    released_ = true;
    fcntl(fd_, F_SETLEASE, F_UNLCK);
  }

 private:
  int fd_ = -1;
  int type_;
  bool released_ = false;
  void (*previous_)(int) = SIG_DFL;
};

#endif
