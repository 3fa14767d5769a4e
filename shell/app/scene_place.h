#pragma once
// Where the scene picked from the list lies. LMD.CFG names the scene and the picture
// relative to the directory the shell leaves current, so render and preview of a picked
// scene first go back to its directory, however far the user browsed since: the scene
// picked is the one rendered. A name typed into the scene field means the directory the
// shell stands in, and forgets the place.
#include <cstdint>

namespace lmd {

inline constexpr int PLACE_SIZE = 80;

struct DosPlace {
  int16_t drive = -1;               // 0 = A:; -1: none
  char directory[PLACE_SIZE] = "";  // as _getdcwd gives it: "C:\SCENES"
};

// The picked scene's place; drive -1 when the scene name was typed or none was picked.
extern DosPlace scene_place;

// The current drive and its current directory.
DosPlace current_place();
void remember_scene_place();
void forget_scene_place();
bool same_place(const DosPlace& a, const DosPlace& b);
// Makes `place` current; false when it cannot be entered, and the current drive and
// directory are then those the call found.
bool enter_place(const DosPlace& place);

}  // namespace lmd
