#pragma once
// A few threads that run tasks as they are handed over, so that work can start while the
// rest of it is still being found (the stats of a directory's entries while it is being
// read). Every task has run when finish() returns, so what the tasks wrote is then the
// caller's to read.
#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace pc {

class WorkThreads {
 public:
  // Up to `max_helpers` threads besides the caller's, no more than usable_cores() - 1.
  explicit WorkThreads(size_t max_helpers);
  ~WorkThreads() { finish(); }
  WorkThreads(const WorkThreads&) = delete;
  WorkThreads& operator=(const WorkThreads&) = delete;

  // Queues `task` and starts one more helper for it while there are fewer than allowed.
  // The helpers take no signals. A helper that cannot be started leaves its tasks to the
  // others and to finish().
  void add(std::function<void()> task);
  // Runs what is still queued on the caller's thread too, and waits for every task.
  void finish();

 private:
  static void* serve(void* self);
  bool take(std::function<void()>& task);

  size_t max_helpers_;
  std::mutex lock_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> tasks_;
  bool closing_ = false;
  std::vector<pthread_t> helpers_;
};

// The cores this process may run on (a pinned benchmark or test host has fewer).
size_t usable_cores();

}  // namespace pc
