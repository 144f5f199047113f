// Reading what a program shows on a pseudo-terminal, to its last byte (POSIX only).
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string_view>

// Reads the master side of a pseudo-terminal until the child has ended and all it wrote is read,
// handing each piece to take; returns the child's wait status. The caller keeps a descriptor of
// the terminal side open throughout: once the last one closes, some kernels report EIO on the
// master while the child's last bytes are still on their way, and those bytes are lost.
inline int ReadTerminalUntilExit(int master, pid_t child,
                                 const std::function<void(std::string_view)>& take) {
  // After the child has ended, the bytes it wrote are on their way already: a quiet spell this
  // long means they have all come.
  constexpr int kQuietAfterEndMs = 100;
  constexpr int kWaitWhileRunningMs = 20;
  char piece[4096];
  int status = 0;
  bool ended = false;
  for (;;) {
    pollfd watch{master, POLLIN, 0};
    const int ready = poll(&watch, 1, ended ? kQuietAfterEndMs : kWaitWhileRunningMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (watch.revents & POLLIN) != 0) {
      const ssize_t got = read(master, piece, sizeof piece);
      if (got > 0) {
        take(std::string_view(piece, static_cast<std::size_t>(got)));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
    }
    if (ended) return status;
    if (waitpid(child, &status, WNOHANG) == child) ended = true;
  }
}
