#pragma once
// What a render's pictures depend on, as one short key: the scene's bytes, its INI's bytes and
// the option line (which holds the size). Frames rendered under the same fingerprint belong
// to one film; a changed scene, INI or option line gives another. Files the scene includes are
// not part of it.
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

// FNV-1a over `text`: a stable hash, the same in every build, as 16 hex digits.
std::string stable_hash(std::string_view text);

// The scene's file is read here; one that cannot be read counts as empty.
std::string render_fingerprint(const std::string& scene, std::string_view ini_text,
                               const std::vector<std::string>& options);

}  // namespace adapter
