#pragma once
// The toolkit's one fatal error: no memory for the screen under a dialog. The program
// then puts back what it changed in the machine before it ends. The input hooks are the
// toolkit's to remove; what the shell changed beyond them (its critical-error vector) is
// out of the toolkit's reach, so the shell registers a cleanup for it at start-up.
namespace lmd {

using HeapFailureCleanup = void (*)();

// Run first when the heap fails; null (the default) puts back nothing but the input hooks.
void set_heap_failure_cleanup(HeapFailureCleanup cleanup);

// The registered cleanup, remove_input, closegraph; then `message` on standard output and
// exit code 1, which a start batch takes for a render request.
[[noreturn]] void out_of_heap(const char* message);

}  // namespace lmd
