#pragma once
// The setup dialog: the title, the example, the four questions, then the start batch.
#include <cstdio>
#include <filesystem>

#include "setup/console_text.h"

namespace setup {

// Runs the dialog on `in` and `out` and writes the start batch into `directory`. Returns
// the exit code: 0 when the batch was written; 1, with one line on `errors`, when the
// input ended before the fourth answer or the batch could not be written, and an earlier
// batch is then left as it was.
int run_setup(std::FILE* in, std::FILE* out, std::FILE* errors,
              const std::filesystem::path& directory, ConsoleCharset charset);

}  // namespace setup
