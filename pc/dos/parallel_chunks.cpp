/*
 * Divides the item range into contiguous chunks before anything starts, then runs them side by
 * side. The chunk records live in the caller's frame, and the started threads hold pointers to
 * them and to the caller's work function, so the joins must come before the return.
 */
#include "pc/dos/parallel_chunks.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <vector>

namespace pc {

namespace {

struct Chunk {
  const std::function<void(size_t, size_t)>* work = nullptr;
  size_t begin = 0;
  size_t end = 0;
  pthread_t thread{};
  bool started = false;
};

void* run_chunk(void* chunk) {
  const Chunk& mine = *static_cast<const Chunk*>(chunk);
  (*mine.work)(mine.begin, mine.end);
  return nullptr;
}

size_t thread_count(size_t count, const ChunkPlan& plan) {
  if (plan.max_threads <= 1 || count < 2 * std::max<size_t>(plan.min_chunk, 1)) return 1;
  // Rounding down keeps each chunk at min_chunk items or more: 10 items with min_chunk 4 give 2,
  // so two chunks of 5.
  size_t by_size = count / std::max<size_t>(plan.min_chunk, 1);
  return std::max<size_t>(1, std::min({plan.max_threads, usable_cores(), by_size}));
}

}  // namespace

size_t usable_cores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<size_t>(std::max(1, CPU_COUNT(&cores)));
}

void run_in_chunks(size_t count, ChunkPlan plan, const std::function<void(size_t, size_t)>& work) {
  size_t threads = thread_count(count, plan);
  if (threads == 1) {
    if (count > 0) work(0, count);
    return;
  }
  // Given its full size at once: the threads keep pointers to the elements, which growth could
  // move.
  std::vector<Chunk> chunks(threads);
  size_t begin = 0;
  for (size_t i = 0; i < threads; ++i) {
    // The first chunks take one item each of the remainder: 10 items over 3 threads give 4, 3 and
    // 3.
    size_t size = count / threads + (i < count % threads ? 1 : 0);
    chunks[i].work = &work;
    chunks[i].begin = begin;
    chunks[i].end = begin + size;
    begin += size;
  }
  // Threads inherit the signal mask: the signals the program waits for stay with its own
  // threads.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  for (size_t i = 1; i < threads; ++i)
    chunks[i].started = pthread_create(&chunks[i].thread, nullptr, run_chunk, &chunks[i]) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  for (const Chunk& chunk : chunks)
    if (&chunk == &chunks[0] || !chunk.started) work(chunk.begin, chunk.end);
  for (const Chunk& chunk : chunks)
    if (chunk.started) pthread_join(chunk.thread, nullptr);
}

}  // namespace pc
