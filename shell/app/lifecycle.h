#pragma once
// Start-up and the one way out: the start sequence puts the machine into the state the
// shell runs in, and exit_shell puts it back and ends the process with the exit code the
// start batch tests.
#include <cstdint>

#include "shell/platform/dos.h"

namespace lmd {

inline constexpr int16_t EXIT_QUIT = 0;     // the start batch ends
inline constexpr int16_t EXIT_RENDER = 1;   // the start batch renders LMD.CFG
inline constexpr int16_t EXIT_PREVIEW = 2;  // the same, with the preview options

inline constexpr int START_DIRECTORY_SIZE = 80;

// Before each of the shell's own lines on standard error.
inline constexpr char PROGRAM_NAME[] = "lmd";

extern int16_t start_drive;  // 0 = A:
extern char start_directory[START_DIRECTORY_SIZE];
extern InterruptHandler old_int24_vector;
// Passed to initgraph by address: VGA, 640x480 in 16 colours.
extern int graph_driver;
extern int graph_mode;

// INT 10h AH=12h BL=36h: the screen goes dark while drawing goes on, then shows it all.
void video_refresh_off();
void video_refresh_on();

// The start sequence up to the event loop: graphics, input, then the whole main_screen
// with the refresh off, the critical-error handler, the start drive and
// directory, its listing and the drives; then the finished screen is shown at once, with
// the notice of a failed last render over it (render_notice.h).
// Graphics that cannot start, or input hooks without memory for their objects, end the
// process with one line on standard error and EXIT_QUIT, so a start batch stops.
void start_shell();

// On EXIT_QUIT restores the start drive and directory; then the critical-error vector,
// the input hooks and graphics, in that order; then ends the process with `code`.
[[noreturn]] void exit_shell(int16_t code);

// The whole run: start_shell, then the event loop.
[[noreturn]] void main_program();

}  // namespace lmd
