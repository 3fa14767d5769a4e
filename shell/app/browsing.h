#pragma once
// Moving around: changes of directory and drive, the path display and the drive group.
#include <cstdint>

#include "shell/widgets/list_box.h"
#include "shell/widgets/radio_group.h"
#include "shell/widgets/text_field.h"

namespace lmd {

inline constexpr int16_t DRIVE_MAX_LABELS = 22;

// Set by the main screen when it builds the list; change_directory reloads it.
extern ListBox* scene_list;
// Built and drawn by build_drive_list; its clicks go to change_drive.
extern RadioGroup* drive_group;
// (280,45)-(455,60), fill 8, text 0, constructed before main runs.
extern ListRow path_display;

// "A:" ... for the drives the group shows, and the drive number (1 = A:) each selects.
extern char* drive_labels[DRIVE_MAX_LABELS];
extern int16_t drive_numbers[DRIVE_MAX_LABELS];
extern int16_t drive_count;
extern bool two_floppies;

// Changes to `path` (a failure is ignored), re-reads it with SCENE_MASK, loads the list
// at its top and redraws it. The root button passes "\", the parent button "..",
// open_entry the text of a "\" entry after the backslash, change_drive "". `path` is not
// read after the change, so it may point into dir_entries, which the re-read frees.
void change_directory(const char* path);

// The BIOS equipment word reports two or more floppy drives.
bool has_two_floppies();

// Start-up, after start_drive is recorded and scene_list is built: finds the drives,
// fills the labels and builds and draws drive_group with none selected.
void build_drive_list();

// The action for a click in drive_group; `position` is what its handle_click returned
// (1-based, not 0). Probes the drive and asks disk_error_dialog; on Error nothing
// changes, else the drive becomes current and its current directory is listed.
void change_drive(int16_t position);

}  // namespace lmd
