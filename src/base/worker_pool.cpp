#include "base/worker_pool.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "platform/platform.h"

namespace {

struct Task {
  TaskGroup* group;
  std::function<void()> work;
};

struct Pool {
  std::mutex lock;
  std::condition_variable changed;  // a task was added, or a group's last one ended
  // Taken from the back. Empty until used: nothing is allocated before the program can report
  // memory running out.
  std::vector<Task> tasks;
  std::vector<std::thread> workers;
  bool stopping = false;
};

Pool gPool;

// More threads than this gain nothing on the machines the program meets, and each costs a stack.
constexpr std::size_t kMostThreads = 256;

// Runs a task taken from the queue, and keeps its failure for the group's wait.
void Run(Task& task) {
  if (!task.group->failed.load()) {
    try {
      task.work();
    } catch (...) {
      // A failure in a worker travels to the thread that waits for its group, which raises it on
      // towards the driver's failure path.
      std::lock_guard<std::mutex> guard(gPool.lock);
      if (!task.group->failure) task.group->failure = std::current_exception();
      task.group->failed.store(true);
    }
  }
  task.work = nullptr;  // its captures go before the group may end
  bool groupEnded = false;
  {
    std::lock_guard<std::mutex> guard(gPool.lock);
    groupEnded = task.group->pending.fetch_sub(1) == 1;
  }
  // Only the end of a group can release a wait, so only it wakes the waiting threads; a new task
  // wakes a thread of its own (RunTask).
  if (groupEnded) gPool.changed.notify_all();
}

// Takes the newest task, which works on what the thread touched last, and runs it with the lock
// let go; false when there is none.
bool RunNewestTask(std::unique_lock<std::mutex>& held) {
  if (gPool.tasks.empty()) return false;
  Task task = std::move(gPool.tasks.back());
  gPool.tasks.pop_back();
  held.unlock();
  Run(task);
  held.lock();
  return true;
}

void WorkLoop() {
  std::unique_lock<std::mutex> held(gPool.lock);
  while (true) {
    if (RunNewestTask(held)) continue;
    if (gPool.stopping) return;
    gPool.changed.wait(held);
  }
}

// Runs tasks until every task of the group has ended; raises nothing.
void FinishTasks(std::unique_lock<std::mutex>& held, TaskGroup& group) {
  while (group.pending.load() != 0) {
    if (RunNewestTask(held)) continue;
    gPool.changed.wait(held);
  }
}

}  // namespace

std::size_t ChooseThreadCount() {
  if (const auto chosen = ReadSetting("LINEMATE_THREADS", {1, kMostThreads})) {
    return static_cast<std::size_t>(*chosen);
  }
  const std::size_t available = platform::AvailableProcessors();
  return available < 1 ? 1 : (available > kMostThreads ? kMostThreads : available);
}

WorkersRunning::WorkersRunning(std::size_t threadCount) {
  std::lock_guard<std::mutex> guard(gPool.lock);
  gPool.stopping = false;
  for (std::size_t i = 1; i < threadCount; ++i) {
    try {
      gPool.workers.emplace_back(WorkLoop);
    } catch (const std::system_error&) {
      // The system gives no more threads (little memory, a limit on processes): the run goes on
      // with those it has, down to the calling thread alone.
      break;
    }
  }
}

WorkersRunning::~WorkersRunning() {
  {
    std::lock_guard<std::mutex> guard(gPool.lock);
    gPool.stopping = true;
  }
  gPool.changed.notify_all();
  for (std::thread& worker : gPool.workers) worker.join();
  gPool.workers.clear();
}

std::size_t ThreadCount() { return gPool.workers.size() + 1; }

void RunTask(TaskGroup& group, std::function<void()> task) {
  if (gPool.workers.empty()) {
    group.pending.fetch_add(1);
    Task now{&group, std::move(task)};
    Run(now);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(gPool.lock);
    gPool.tasks.push_back(Task{&group, std::move(task)});
    // Counted once queued: a queue that could not grow leaves the group as it was.
    group.pending.fetch_add(1);
  }
  gPool.changed.notify_one();
}

TaskGroup::~TaskGroup() {
  if (pending.load() == 0) return;
  failed.store(true);  // what has not begun need not run
  std::unique_lock<std::mutex> held(gPool.lock);
  FinishTasks(held, *this);
}

void WaitFor(TaskGroup& group) {
  std::unique_lock<std::mutex> held(gPool.lock);
  FinishTasks(held, group);
  if (group.failure) {
    const std::exception_ptr failure = group.failure;
    group.failure = nullptr;
    held.unlock();
    std::rethrow_exception(failure);
  }
}
