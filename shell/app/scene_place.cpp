/*
 * Reads the current drive and directory as one value and goes back to such a value later, judging
 * success by reading the place again.
 */
#include "shell/app/scene_place.h"

#include <cstring>

#include "shell/platform/dos.h"

namespace lmd {

DosPlace scene_place;

DosPlace current_place() {
  DosPlace place;
  place.drive = static_cast<int16_t>(getdisk());
  // getdisk counts from 0 and _getdcwd from 1: C: is 2, then 3.
  if (!_getdcwd(place.drive + 1, place.directory, PLACE_SIZE)) place.drive = -1;
  return place;
}

void remember_scene_place() { scene_place = current_place(); }

void forget_scene_place() { scene_place = DosPlace{}; }

bool same_place(const DosPlace& a, const DosPlace& b) {
  return a.drive == b.drive && std::strcmp(a.directory, b.directory) == 0;
}

namespace {

void change_to(const DosPlace& place) {
  setdisk(place.drive);
  // From the root, a second chdir that fails does not leave the drive's earlier directory to pass
  // for success.
  chdir("\\");
  chdir(place.directory);
}

}  // namespace

bool enter_place(const DosPlace& place) {
  if (place.drive < 0) return false;
  DosPlace before = current_place();
  // DOS keeps a directory for each drive: the one of the place's drive goes back too.
  DosPlace target_drive_before;
  target_drive_before.drive = place.drive;
  if (!_getdcwd(place.drive + 1, target_drive_before.directory, PLACE_SIZE))
    target_drive_before.drive = -1;
  change_to(place);
  if (same_place(current_place(), place)) return true;
  // The starting drive comes last, so that it ends up selected.
  if (target_drive_before.drive >= 0) change_to(target_drive_before);
  if (before.drive >= 0) change_to(before);
  return false;
}

}  // namespace lmd
