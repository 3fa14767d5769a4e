/*
 * Passes tasks through one queue guarded by lock_, which the helpers and, in finish(), the caller
 * empty through take(). The helper list and its limit are used without the lock, so add() and
 * finish() must not run at the same time.
 */
#include "pc/dos/work_threads.h"

#include <sched.h>
#include <signal.h>

#include <algorithm>

namespace pc {

size_t usable_cores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<size_t>(std::max(1, CPU_COUNT(&cores)));
}

// usable_cores() is at least 1, so the subtraction cannot wrap; on a single core the limit is 0
// and tasks wait for finish().
WorkThreads::WorkThreads(size_t max_helpers)
    : max_helpers_(std::min(max_helpers, usable_cores() - 1)) {}

void WorkThreads::add(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
  if (helpers_.size() >= max_helpers_) return;
  // Threads inherit the signal mask: the signals the program waits for stay with its own
  // threads.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t helper;
  // A failed start lowers the limit to the helpers already running, so later calls do not try
  // again.
  if (pthread_create(&helper, nullptr, serve, this) == 0)
    helpers_.push_back(helper);
  else
    max_helpers_ = helpers_.size();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void WorkThreads::finish() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
  }
  // Every helper has to wake, since each must see closing_ for itself to end.
  queued_.notify_all();
  std::function<void()> task;
  while (take(task)) task();
  // The queue is empty by now, but a helper may still be running the last task it took.
  for (pthread_t helper : helpers_) pthread_join(helper, nullptr);
  helpers_.clear();
}

// False once the queue is empty and no more tasks will come.
bool WorkThreads::take(std::function<void()>& task) {
  std::unique_lock<std::mutex> hold(lock_);
  queued_.wait(hold, [this] { return !tasks_.empty() || closing_; });
  if (tasks_.empty()) return false;
  task = std::move(tasks_.front());
  tasks_.pop_front();
  return true;
}

void* WorkThreads::serve(void* self) {
  WorkThreads& threads = *static_cast<WorkThreads*>(self);
  std::function<void()> task;
  while (threads.take(task)) task();
  return nullptr;
}

}  // namespace pc
