#pragma once
// The output file under the name the shell chose. POV-Ray 3.7 appends its extension to a
// name that does not end in it (CHESS.TGA becomes CHESS.TGA.tga), so the adapter lets it
// write under that name and gives the file the chosen name afterwards. A file already
// under the chosen name is first given 3.7's name, so that +c continues it as before.
#include "adapter/option_translation.h"

namespace adapter {

void before_render(const Translation& translation);
void after_render(const Translation& translation);

}  // namespace adapter
