// Work split into chunks on a few threads: every item done once, threads only where the
// plan lets them pay, none of them taking the program's signals. The tsan build runs
// these under ThreadSanitizer.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

#include "pc/dos/parallel_chunks.h"

namespace {

struct Seen {
  std::vector<std::atomic<int>> visits;
  std::mutex lock;
  std::set<pthread_t> threads;
  std::atomic<int> chunks{0};
  std::atomic<bool> short_chunk{false};
  std::atomic<bool> took_sigint{false};
  explicit Seen(size_t count) : visits(count) {}
};

void run(size_t count, pc::ChunkPlan plan, Seen& seen) {
  pthread_t caller = pthread_self();
  pc::run_in_chunks(count, plan, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) seen.visits[i].fetch_add(1);
    ++seen.chunks;
    if (end - begin < plan.min_chunk && end - begin < count) seen.short_chunk = true;
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    if (!pthread_equal(pthread_self(), caller) && !sigismember(&mask, SIGINT))
      seen.took_sigint = true;
    std::lock_guard<std::mutex> hold(seen.lock);
    seen.threads.insert(pthread_self());
  });
}

TEST(ParallelChunksTest, EveryItemOnceOnAsManyThreadsAsThePlanAllows) {
  size_t cores = pc::usable_cores();
  struct Case {
    size_t count;
    pc::ChunkPlan plan;
    size_t threads;  // before the machine's cores cap them
  };
  const Case cases[] = {
      {0, {.min_chunk = 1, .max_threads = 4}, 1},
      {1, {.min_chunk = 1, .max_threads = 4}, 1},
      {1000, {.min_chunk = 1024, .max_threads = 8}, 1},
      {2047, {.min_chunk = 1024, .max_threads = 8}, 1},
      {2048, {.min_chunk = 1024, .max_threads = 8}, 2},
      {20000, {.min_chunk = 1024, .max_threads = 8}, 8},
      {20000, {.min_chunk = 1024, .max_threads = 1}, 1},
      {10, {.min_chunk = 1, .max_threads = 3}, 3},
  };
  for (const Case& c : cases) {
    Seen seen(c.count);
    run(c.count, c.plan, seen);
    for (size_t i = 0; i < c.count; ++i)
      ASSERT_EQ(seen.visits[i].load(), 1) << "item " << i << " of " << c.count;
    size_t expected = std::min(c.threads, cores);
    EXPECT_EQ(static_cast<size_t>(seen.chunks.load()), c.count == 0 ? 0 : expected)
        << c.count << " items";
    EXPECT_EQ(seen.threads.size(), c.count == 0 ? 0 : expected) << c.count << " items";
    EXPECT_FALSE(seen.short_chunk.load()) << c.count << " items";
    EXPECT_FALSE(seen.took_sigint.load()) << "a worker could take SIGINT, " << c.count << " items";
  }
}

// What the chunks wrote is there for the caller once the call returns: no item of a
// chunk is still being written.
TEST(ParallelChunksTest, TheCallerReadsWhatEveryChunkWrote) {
  constexpr size_t COUNT = 50000;
  std::vector<size_t> squares(COUNT, 0);
  pc::run_in_chunks(COUNT, {.min_chunk = 1000, .max_threads = 8}, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) squares[i] = i * i;
  });
  for (size_t i = 0; i < COUNT; ++i) ASSERT_EQ(squares[i], i * i) << i;
}

}  // namespace
