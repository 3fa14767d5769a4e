#pragma once
// Names longer than the row or field that shows them: the head, a mark and the tail, so
// that the extension stays visible and, in a list, different names look different.
#include <string>
#include <string_view>
#include <vector>

namespace lmd {

// The mark between head and tail: "»", 0xAF in code page 437.
inline constexpr char NAME_MARK = '\xAF';

// `name` in `room` characters: whole when it fits; else head, NAME_MARK and tail, the
// tail at least as long as the extension (a short one), the two halves as even as that
// allows. A room of 2 or less shows only the head.
std::string shorten_name(std::string_view name, int room);

// A name longer than DOS's 8.3: more than 8 characters before its dot, more than 3 after
// it, or a second dot. Only the host gives such names; no DOS program ever showed one.
bool longer_than_dos_name(std::string_view name);

// A path ("C:\SCENES\OLD") with a directory whose name is longer than DOS's 8.3.
bool holds_long_name(std::string_view path);

// `path` in `room` characters: whole when it fits; else the mark and the path's end, the
// directory the user is in. A room of 1 shows only the mark, of 0 nothing.
std::string shorten_path(std::string_view path, int room);

// The same for the names of one list. Each long name takes, of the splits nearest the
// middle first, the first whose head and tail no other name of the list shares, so that
// names that differ anywhere a split can reach show differently; where none is unique it
// shows as shorten_name does.
std::vector<std::string> shorten_names(const std::vector<std::string>& names, int room);

}  // namespace lmd
