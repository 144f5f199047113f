// The worker threads that every phase of a comparison shares: the load, the split, the sort and
// the merge hand their pieces of work to them as tasks. With one thread, every task runs in the
// thread that hands it over, in the order given.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>

// The tasks of one piece of work. Waiting for them runs tasks as well, so that a thread that waits
// never idles. The first failure of a task is raised again by the wait, and the group's tasks not
// yet begun are dropped.
struct TaskGroup {
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  // A group ends only after its tasks, which refer to it and to what its creator holds: also
  // when its creator leaves by a failure before it waited (handing over a task ran out of memory).
  ~TaskGroup();

  std::atomic<std::size_t> pending{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;  // the first one, set under the pool's lock
};

// The threads a run uses: LINEMATE_THREADS where it is set to a number from 1 to 256
// (base/settings.h), else the processors this process may run on, 256 at most.
std::size_t ChooseThreadCount();

// Starts threadCount - 1 workers beside the calling thread, and stops them again when it ends.
struct WorkersRunning {
  explicit WorkersRunning(std::size_t threadCount);
  ~WorkersRunning();
  WorkersRunning(const WorkersRunning&) = delete;
  WorkersRunning& operator=(const WorkersRunning&) = delete;
};

// The threads that run tasks, the calling one included; 1 when no workers run.
std::size_t ThreadCount();

void RunTask(TaskGroup& group, std::function<void()> task);
// Returns when every task of the group has ended; raises the first failure of one of them.
void WaitFor(TaskGroup& group);

// Runs work in the calling thread beside the group's tasks, then waits for them, however work
// ends. The tasks came first in the order of the run: where both fail, theirs is the failure
// raised.
template <typename Work>
void WorkThenWaitFor(TaskGroup& group, Work work) {
  try {
    work();
  } catch (...) {
    WaitFor(group);  // raises the tasks' failure where they had one
    throw;
  }
  WaitFor(group);
}

// Calls body(begin, end) on consecutive pieces of [0, count), of at least minimumPiece items each
// and about one for each thread, as tasks, and waits for them.
template <typename Body>
void ForEachPiece(std::size_t count, std::size_t minimumPiece, Body body) {
  const std::size_t threads = ThreadCount();
  std::size_t pieces = minimumPiece == 0 ? threads : count / minimumPiece;
  pieces = pieces < 1 ? 1 : (pieces > threads ? threads : pieces);
  if (pieces == 1) {
    if (count > 0) body(std::size_t{0}, count);
    return;
  }
  TaskGroup group;
  for (std::size_t i = 0; i < pieces; ++i) {
    const std::size_t begin = count * i / pieces;
    const std::size_t end = count * (i + 1) / pieces;
    RunTask(group, [&body, begin, end] { body(begin, end); });
  }
  WaitFor(group);
}
