/*
 * Ends the program when the heap runs out; one file-wide pointer holds the cleanup to run first,
 * and a later registration replaces an earlier one.
 */
#include "shell/widgets/heap_failure.h"

#include <cstdio>

#include "shell/input/keyboard_hooks.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"

namespace lmd {

namespace {

constexpr int HEAP_FAILURE_EXIT_CODE = 1;

HeapFailureCleanup heap_failure_cleanup = nullptr;

}  // namespace

void set_heap_failure_cleanup(HeapFailureCleanup cleanup) { heap_failure_cleanup = cleanup; }

void out_of_heap(const char* message) {
  if (heap_failure_cleanup) heap_failure_cleanup();
  remove_input();
  closegraph();
  // Printed after closegraph, so the text goes out once graphics mode has ended.
  std::fputs(message, stdout);
  exit_after_failure(HEAP_FAILURE_EXIT_CODE);
}

}  // namespace lmd
