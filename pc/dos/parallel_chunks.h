#pragma once
// Work over many independent items, split into a few chunks that run at once on threads
// of their own when there is enough of it to pay for a thread. Every chunk has run when
// the call returns, so what the chunks wrote is the caller's to read.
#include <cstddef>
#include <functional>

namespace pc {

struct ChunkPlan {
  size_t min_chunk = 1;    // the fewest items worth a thread of their own
  size_t max_threads = 1;  // the caller's thread included
};

// Calls work(begin, end) over disjoint chunks that together cover 0 .. count - 1: one
// chunk on the caller's thread, the others on threads started for them, at most
// `max_threads` and no more than usable_cores(). Work is split only into chunks of at
// least `min_chunk` items; less than two of them is done whole on the caller's thread.
// The threads take no signals; a thread that cannot be started leaves its chunk to the
// caller's thread.
void run_in_chunks(size_t count, ChunkPlan plan, const std::function<void(size_t, size_t)>& work);

// The cores this process may run on (a pinned benchmark or test host has fewer).
size_t usable_cores();

}  // namespace pc
