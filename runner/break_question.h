#pragma once
// DOS's question after Ctrl-C ended a program or came between commands: "Terminate batch
// job (Y/N)? ", answered with one key on the terminal of standard input, no Enter: Y (either
// case) ends every running batch file, N goes on; other keys are passed over, and Ctrl-C
// asks again. The terminal reads keys alone only while the question waits. Without a
// terminal (a pipe, a file, a service), at its end-of-input key, or once the terminal is
// gone, nobody can answer and the batch ends at once.
#include <cstdio>

namespace runner {

// The exit code of lmdbat when Ctrl-C ended the batch: 128 + SIGINT, as a shell gives.
inline constexpr int INTERRUPTED_EXIT_CODE = 130;

// True when the batch is to end.
bool terminate_batch_job(std::FILE* out);

}  // namespace runner
