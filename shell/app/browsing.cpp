#include "shell/app/browsing.h"

#include <memory>
#include <new>

#include "shell/app/directory_table.h"
#include "shell/app/disk_error_dialog.h"
#include "shell/app/lifecycle.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"

namespace lmd {

namespace {

constexpr int EQUIPMENT_INTERRUPT = 0x11;
constexpr uint8_t FLOPPY_COUNT_BITS = 0xC0;  // floppies - 1, when bit 0 says there are any
constexpr int DRIVE_B = 1;                   // counted from 0
constexpr int SCRATCH_DIRECTORY_SIZE = 65;
constexpr int16_t DRIVE_COLUMNS = 7;  // one row holds seven drive buttons

std::unique_ptr<RadioGroup> drive_group_owner;

void clear_drive_labels() {
  for (int16_t i = 0; i < drive_count; ++i) {
    delete[] drive_labels[i];
    drive_labels[i] = nullptr;
    drive_numbers[i] = 0;
  }
  drive_count = 0;
}

// `drive` counted from 0. False when the table is full or the heap has no block for it.
bool add_drive_label(int drive) {
  if (drive_count >= DRIVE_MAX_LABELS) return false;
  char* label = new (std::nothrow) char[3];
  if (!label) return false;
  label[0] = static_cast<char>('A' + drive);
  label[1] = ':';
  label[2] = '\0';
  drive_labels[drive_count] = label;
  drive_numbers[drive_count] = static_cast<int16_t>(drive + 1);
  ++drive_count;
  return true;
}

}  // namespace

ListBox* scene_list = nullptr;
RadioGroup* drive_group = nullptr;
ListRow path_display(nullptr, 280, 45, 455, 60, 8, 0);

char* drive_labels[DRIVE_MAX_LABELS] = {};
int16_t drive_numbers[DRIVE_MAX_LABELS] = {};
int16_t drive_count = 0;
bool two_floppies = false;

void change_directory(const char* path) {
  chdir(path);
  scan_directory(SCENE_MASK);
  if (!scene_list) return;
  scene_list->set_items(dir_entries, dir_count, 0);
  scene_list->refresh();
}

bool has_two_floppies() {
  REGS regs{};
  int86(EQUIPMENT_INTERRUPT, &regs, &regs);
  return (regs.h.al & FLOPPY_COUNT_BITS) != 0;
}

// Each label keeps the number of the drive it names, so the drives found need not have
// consecutive letters. With one floppy DOS's B: is a second name of A: and is left out.
void build_drive_list() {
  clear_drive_labels();
  int last_drive = setdisk(start_drive);
  add_drive_label(0);
  two_floppies = has_two_floppies();
  for (int drive = 1; drive < last_drive; ++drive) {
    setdisk(drive);
    if (getdisk() != drive) continue;
    if (drive == DRIVE_B && !two_floppies) continue;
    if (!add_drive_label(drive)) break;
  }
  setdisk(start_drive);
  drive_group_owner = std::make_unique<RadioGroup>(nullptr, 280, 125, 455, 165, drive_count,
                                                   DRIVE_COLUMNS, drive_labels, PLACE_CENTER,
                                                   LABEL_ENGRAVED, RED, LIGHTGRAY, BLACK);
  drive_group = drive_group_owner.get();
  drive_group->draw();
}

void change_drive(int16_t position) {
  if (position < 1 || position > drive_count) return;
  int drive = drive_numbers[position - 1];
  char scratch[SCRATCH_DIRECTORY_SIZE];
  // Asking for the drive's directory reaches its disk: a drive that is not ready raises
  // the critical error that the dialog then shows.
  for (;;) {
    _getdcwd(drive, scratch, SCRATCH_DIRECTORY_SIZE);
    int16_t answer = disk_error_dialog();
    if (answer == DISK_ERROR_GIVE_UP) return;
    if (answer == DISK_ERROR_NONE) break;
  }
  setdisk(drive - 1);
  change_directory("");
}

}  // namespace lmd
