#include "shell/app/directory_table.h"

#include <cstring>
#include <new>

#include "shell/app/browsing.h"
#include "shell/app/render_settings.h"
#include "shell/platform/dos.h"
#include "shell/widgets/name_shortening.h"

namespace lmd {

namespace {

// A scene must fit scene_name whole: a cut name would lose its ".POV". A sub-directory's
// entry is held to the same size, so every entry the list shows can be chosen as it is.
constexpr size_t ENTRY_MAX_LENGTH = NAME_SIZE - 1;

// False when the heap has no block for it: the scan keeps what it has.
bool add_entry(const char* prefix, const char* name) {
  size_t prefix_length = std::strlen(prefix);
  size_t name_length = std::strlen(name);
  if (prefix_length + name_length > ENTRY_MAX_LENGTH) return true;
  char* entry = new (std::nothrow) char[prefix_length + name_length + 1];
  if (!entry) return false;
  std::memcpy(entry, prefix, prefix_length);
  std::memcpy(entry + prefix_length, name, name_length + 1);
  dir_entries[dir_count++] = entry;
  return true;
}

// A path of DOS names runs on past the display's edge, as every field's text does. One
// that holds a longer host name shows its end behind the mark inside the display: that
// is the directory the user is in, and a host path can be far longer than the screen.
void show_path() {
  if (!holds_long_name(path_buffer)) {
    path_display.show_text(path_buffer);
    return;
  }
  path_display.show_text(shorten_path(path_buffer, path_display.text_room()).c_str());
}

bool table_full() { return dir_count >= DIR_MAX_ENTRIES; }

// LMD.CFG separates its switches by blanks, so a scene named with a blank or a control
// byte would reach POV-Ray as pieces of a name and switches of its own making.
bool fits_option_line(const char* name) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
    if (*c <= ' ' || *c == 0x7F) return false;
  return true;
}

}  // namespace

char* dir_entries[DIR_MAX_ENTRIES] = {};
int16_t dir_count = 0;
char path_buffer[PATH_BUFFER_SIZE] = "";

void clear_entries() {
  for (int16_t i = 0; i < dir_count; ++i) {
    delete[] dir_entries[i];
    dir_entries[i] = nullptr;
  }
  dir_count = 0;
}

// Sub-directories are read first, so that a crowded directory can still be left and
// entered; scenes fill what room is left.
void scan_directory(const char* mask) {
  // Both searches read the same directory: it is listed once.
  OneListing one_listing;
  getcwd(path_buffer, PATH_BUFFER_SIZE);
  show_path();
  ffblk found;
  int done = findfirst("*", &found, FA_DIREC);
  clear_entries();
  for (; done == 0 && !table_full(); done = findnext(&found)) {
    if ((found.ff_attrib & FA_DIREC) && !add_entry("\\", found.ff_name)) break;
  }
  done = findfirst(mask, &found, FA_ARCH);
  for (; done == 0 && !table_full(); done = findnext(&found)) {
    if (fits_option_line(found.ff_name) && !add_entry("", found.ff_name)) break;
  }
  sort_entries(0, static_cast<int16_t>(dir_count - 1));
}

void sort_entries(int16_t lo, int16_t hi) {
  if (hi - lo < 1) return;
  const char* pivot = dir_entries[(lo + hi) / 2];
  int16_t i = lo;
  int16_t j = hi;
  while (i <= j) {
    while (std::strcmp(pivot, dir_entries[i]) > 0) ++i;
    while (std::strcmp(pivot, dir_entries[j]) < 0) --j;
    if (i <= j) {
      char* entry = dir_entries[i];
      dir_entries[i] = dir_entries[j];
      dir_entries[j] = entry;
      ++i;
      --j;
    }
  }
  if (lo < j) sort_entries(lo, j);
  if (i < hi) sort_entries(i, hi);
}

}  // namespace lmd
