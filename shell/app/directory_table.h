#pragma once
// The sorted table of the current directory's sub-directories ("\" + name) and scene
// files (name), as the scene list shows them, and the scan that fills it.
#include <cstdint>

namespace lmd {

inline constexpr int16_t DIR_MAX_ENTRIES = 500;
inline constexpr int PATH_BUFFER_SIZE = 80;
inline constexpr const char* SCENE_MASK = "*.POV";

// Heap strings owned by the table; entries 0 .. dir_count - 1 are valid.
extern char* dir_entries[DIR_MAX_ENTRIES];
extern int16_t dir_count;
// The text path_display shows: the current drive and directory.
extern char path_buffer[PATH_BUFFER_SIZE];

// Shows the current path in path_display, then re-reads the current directory:
// sub-directories first, then the files matching `mask`, until the table is full; then
// sorts them. When the path cannot be had, the previous one is shown again.
// Called once at start-up with SCENE_MASK before the scene list is built, and by
// change_directory. Names that could not be chosen whole (a scene name that does not fit
// the settings' name buffers, a sub-directory entry that does not fit one) are left out.
void scan_directory(const char* mask);

// Sorts entries lo .. hi of dir_entries into ascending unsigned byte order.
void sort_entries(int16_t lo, int16_t hi);

// Frees every entry; dir_count becomes 0.
void clear_entries();

}  // namespace lmd
