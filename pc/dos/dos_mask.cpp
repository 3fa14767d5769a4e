/*
 * Splits mask and name alike at their last dot and walks each pair of fields once from the left,
 * without backing up, since a '*' settles its field at once.
 */
#include "pc/dos/dos_mask.h"

#include "pc/dos/dos_path.h"

namespace pc {

namespace {

struct Fields {
  std::string_view name;
  std::string_view extension;
};

Fields split_fields(std::string_view text) {
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

bool field_matches(std::string_view mask, std::string_view field) {
  size_t i = 0;
  for (; i < mask.size(); ++i) {
    if (mask[i] == '*') return true;
    // Even a '?' needs a character: "AB?" does not match "AB".
    if (i >= field.size()) return false;
    if (mask[i] != '?' && dos_fold(mask[i]) != dos_fold(field[i])) return false;
  }
  return i == field.size();
}

}  // namespace

bool dos_mask_matches(std::string_view mask, std::string_view name) {
  // Without this "*" would split into "*" and an empty extension and miss a.txt.
  if (mask == "*" || mask == "*.*") return true;
  Fields m = split_fields(mask);
  Fields n = split_fields(name);
  return field_matches(m.name, n.name) && field_matches(m.extension, n.extension);
}

}  // namespace pc
