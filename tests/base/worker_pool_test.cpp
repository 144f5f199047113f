// The worker pool: a task's failure reaches the thread that waits, a group ends only after the
// tasks that began, and with one thread every task runs at once, in the order given.
#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/run_failure.h"

namespace {

constexpr std::size_t kThreadCounts[] = {1, 2, 8};

TEST(WorkerPool, RaisesATasksFailureInTheWaiterAfterEveryOtherTaskEnded) {
  for (const std::size_t threads : kThreadCounts) {
    const WorkersRunning workers(threads);
    std::atomic<int> ended{0};
    TaskGroup group;
    for (int i = 0; i < 16; ++i) {
      RunTask(group, [i, &ended] {
        if (i == 5) throw MemoryFailure();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended.fetch_add(1);
      });
    }
    try {
      WaitFor(group);
      ADD_FAILURE() << threads << " threads: the wait raised nothing";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.kind, FailureKind::kMemory) << threads << " threads";
    }
    // No task runs on after the wait; with one thread, those after the failure never began.
    const int endedAtTheWait = ended.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ended.load(), endedAtTheWait) << threads << " threads";
    if (threads == 1) {
      EXPECT_EQ(endedAtTheWait, 5);
    }
    // The failure was raised once: the group waits again without raising it.
    EXPECT_NO_THROW(WaitFor(group)) << threads << " threads";
  }
}

TEST(WorkerPool, RaisesTheFirstFailureInWorkThenWaitForWhereTheTasksFailedToo) {
  for (const std::size_t threads : kThreadCounts) {
    const WorkersRunning workers(threads);
    TaskGroup group;
    RunTask(group, [] { throw TimeStampFailure(); });
    try {
      WorkThenWaitFor(group, [] { throw MemoryFailure(); });
      ADD_FAILURE() << threads << " threads: nothing raised";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.kind, FailureKind::kTimeStamp) << threads << " threads";
    }
  }
}

// The task refers to what its creator holds; a group left by a failure before its wait must not
// end while the task still runs.
TEST(WorkerPool, GroupLeftWithoutAWaitEndsAfterItsBegunTasks) {
  const WorkersRunning workers(4);
  ASSERT_GT(ThreadCount(), 1u) << "no worker could be started";
  std::atomic<bool> begun{false};
  std::atomic<bool> ended{false};
  try {
    TaskGroup group;
    RunTask(group, [&begun, &ended] {
      begun.store(true);
      // Long enough that a group that did not wait would be gone first.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ended.store(true);
    });
    while (!begun.load()) std::this_thread::yield();
    throw std::runtime_error("the creator leaves");
  } catch (const std::runtime_error&) {
    EXPECT_TRUE(ended.load());
  }
}

TEST(WorkerPool, OneThreadRunsEveryTaskAtOnceInTheCallingThreadInOrder) {
  const WorkersRunning workers(1);
  ASSERT_EQ(ThreadCount(), 1u);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> order;
  bool elsewhere = false;
  TaskGroup group;
  for (int i = 0; i < 5; ++i) {
    RunTask(group, [i, &order, &elsewhere, caller] {
      order.push_back(i);
      elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    EXPECT_EQ(order.size(), static_cast<std::size_t>(i) + 1) << "task " << i << " waits";
  }
  WaitFor(group);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(elsewhere);
  std::vector<std::size_t> pieces;
  ForEachPiece(1000, 1, [&pieces](std::size_t begin, std::size_t end) {
    pieces.push_back(begin);
    pieces.push_back(end);
  });
  EXPECT_EQ(pieces, (std::vector<std::size_t>{0, 1000}));
}

}  // namespace
