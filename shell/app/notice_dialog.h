#pragma once
// A modal box in the look of the disk error dialog that tells the user something.
namespace lmd {

// Shows `text` in the message field until any key or a left click (the press held when
// it opens does not count), then puts the screen back. do_render and do_preview call it
// when the option file cannot be written.
void show_notice(const char* text);

// The same with two lines, one above the other; each is cut to what fits. A missing or
// empty second line shows `first` alone, as above.
void show_notice(const char* first, const char* second);

}  // namespace lmd
