#pragma once
// Scene and output names as DOS POV-Ray opened them: a DOS path (C:\SCENES\CHESS.POV,
// ..\CHESS.POV) or a name in another case than the host's (chess.pov for CHESS.POV)
// becomes the host path of the file it names on the DOS drives, so POV-Ray 3.7 finds it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

enum class NameUse {
  Scene,   // an existing file
  Output,  // an existing file, or a new name in an existing directory
};

// The host name for a name that is not a host file as written, or none to keep it.
using HostNameLookup = std::function<std::optional<std::string>(std::string_view, NameUse)>;

// `options` with the names of +i and +o switches looked up. A name in DOS form (with a
// backslash or a drive) that names no host entry and that the lookup cannot place (above the
// root, a directory that is not there, no DOS drive here) is kept and added to `unplaced`.
std::vector<std::string> with_host_names(std::vector<std::string> options,
                                         const HostNameLookup& lookup,
                                         std::vector<std::string>* unplaced = nullptr);

// The lookup on the DOS drives of LMD_DRIVES and LMD_FLOPPIES, with the DOS current
// directory where the adapter runs (the batch runner starts it there). Names that exist
// on the host as written are kept; none are changed when the working directory is on no
// DOS drive.
HostNameLookup dos_drive_lookup();

}  // namespace adapter
