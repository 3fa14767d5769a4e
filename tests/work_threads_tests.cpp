// Tasks handed to a few threads: every task runs once, on no more threads than allowed,
// none of them taking the program's signals, and what they wrote is there after finish().
// The tsan build runs these under ThreadSanitizer.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

#include "pc/dos/work_threads.h"

namespace {

struct Seen {
  std::mutex lock;
  std::set<pthread_t> threads;
  std::atomic<bool> helper_takes_sigint{false};
};

void note_thread(Seen& seen, pthread_t caller) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  if (!pthread_equal(pthread_self(), caller) && !sigismember(&mask, SIGINT))
    seen.helper_takes_sigint = true;
  std::lock_guard<std::mutex> hold(seen.lock);
  seen.threads.insert(pthread_self());
}

TEST(WorkThreadsTest, EveryTaskOnceOnNoMoreThreadsThanAllowed) {
  size_t cores = pc::usable_cores();
  struct Case {
    size_t tasks;
    size_t max_helpers;
  };
  const Case cases[] = {{0, 4}, {1, 0}, {5, 0}, {1, 3}, {3, 3}, {40, 7}, {40, 1}};
  pthread_t caller = pthread_self();
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> runs(c.tasks);
    Seen seen;
    {
      pc::WorkThreads threads(c.max_helpers);
      for (size_t i = 0; i < c.tasks; ++i)
        threads.add([&, i] {
          runs[i].fetch_add(1);
          note_thread(seen, caller);
        });
      threads.finish();
    }
    for (size_t i = 0; i < c.tasks; ++i)
      EXPECT_EQ(runs[i].load(), 1) << "task " << i << " of " << c.tasks;
    size_t allowed = std::min(c.max_helpers, cores - 1) + 1;
    EXPECT_LE(seen.threads.size(), allowed) << c.tasks << " tasks, " << c.max_helpers;
    if (c.max_helpers == 0 && c.tasks > 0) {
      EXPECT_EQ(seen.threads, std::set<pthread_t>{caller}) << "no helper: the caller runs all";
    }
    EXPECT_FALSE(seen.helper_takes_sigint.load()) << c.tasks << " tasks";
  }
}

// A task handed over early runs while the caller goes on: the caller waits here for the
// helper to have started it, which it could not do were the task only run by finish().
TEST(WorkThreadsTest, TasksRunWhileTheCallerGoesOn) {
  if (pc::usable_cores() < 2) GTEST_SKIP() << "one core: no helper can be started";
  pc::WorkThreads threads(1);
  std::atomic<bool> started{false};
  threads.add([&] { started = true; });
  while (!started.load()) sched_yield();
  threads.finish();
  EXPECT_TRUE(started.load());
}

// What the tasks wrote is there for the caller once finish() returns.
TEST(WorkThreadsTest, TheCallerReadsWhatEveryTaskWrote) {
  constexpr size_t TASKS = 64;
  constexpr size_t EACH = 1000;
  std::vector<size_t> squares(TASKS * EACH, 0);
  pc::WorkThreads threads(7);
  for (size_t t = 0; t < TASKS; ++t)
    threads.add([&squares, t] {
      for (size_t i = t * EACH; i < (t + 1) * EACH; ++i) squares[i] = i * i;
    });
  threads.finish();
  for (size_t i = 0; i < squares.size(); ++i) ASSERT_EQ(squares[i], i * i) << i;
}

}  // namespace
