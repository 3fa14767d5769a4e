#pragma once
// The modal box that shows a recorded critical error and asks whether to try again.
#include <cstdint>

namespace lmd {

inline constexpr int16_t DISK_ERROR_NONE = 0;  // nothing was recorded
inline constexpr int16_t DISK_ERROR_GIVE_UP = 1;
inline constexpr int16_t DISK_ERROR_AGAIN = 2;

inline constexpr int DISK_ERROR_MESSAGE_SIZE = 48;
extern char disk_error_message[DISK_ERROR_MESSAGE_SIZE];

// The text for a critical-error code; codes without one get "error <code>".
const char* disk_error_text(uint8_t code, char* scratch, int scratch_size);

// Called by change_drive after each probe. Answers DISK_ERROR_NONE at once, drawing
// nothing, when no error is recorded; else clears the record, shows it and waits for
// a/A or a click on "A)gain" (DISK_ERROR_AGAIN), e/E or a click on "E)rror"
// (DISK_ERROR_GIVE_UP), then puts the screen back.
int16_t disk_error_dialog();

}  // namespace lmd
