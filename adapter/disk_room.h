#pragma once
// Whether a render failed for want of room. POV-Ray 3.7 tells a full disk by no message of
// its own: a write of its render state that finds no room ends it with SIGABRT ("terminate
// called after throwing an instance of 'pov_base::Exception'"). A write that finds no room
// has first filled what room there was, so right after such a failure the file system is
// all but full.
#include <string>

namespace adapter {

// Room left below which a render that failed with no error of POV-Ray's found its disk
// full.
constexpr unsigned long long FULL_BELOW_BYTES = 1 << 20;

// Whether the file system of `directory` has less than FULL_BELOW_BYTES left for this user
// (root may use the blocks kept back for it).
bool file_system_full(const std::string& directory);

}  // namespace adapter
