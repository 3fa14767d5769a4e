#pragma once
// DOS search masks over host names. Name and extension are compared separately, where
// the extension is what follows the last dot (none without a dot) in the name and in the
// mask alike; '?' matches one character, '*' the rest of its field, letters compare
// case-insensitively. "*" and "*.*" match every name, so "*.POV" matches scene.pov and
// SCENE.Pov but not scene.pov.bak, and "SCENE" only a name without an extension.
#include <string_view>

namespace pc {

bool dos_mask_matches(std::string_view mask, std::string_view name);

}  // namespace pc
