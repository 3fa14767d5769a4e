/*
 * Carries the user from the title to a written batch file. Each prompt is followed by one word
 * read straight into a field of SetupAnswers, from which start_batch_text makes the text that
 * write_start_batch stores. The disk is not touched until all four answers are in.
 */
#include "setup/setup_dialog.h"

#include <string>

#include "setup/answer_reader.h"
#include "setup/start_batch.h"

namespace setup {

namespace {

constexpr char PROGRAM_NAME[] = "setup";  // before its own lines on the error stream

constexpr const char* EXAMPLE[] = {
    "Beispiel: \n",
    "LUMIDESK-Laufwerk : C:\n",
    "LUMIDESK-Pfad     : LUMIDESK\n",
    "POVRAY-Laufwerk   : C:\n",
    "POVRAY-Pfad       : POVRAY\n\n",
};

// Prints the prompt so that it shows before the read waits.
bool ask(std::FILE* in, std::FILE* out, const char* prompt, char* field, size_t capacity) {
  std::fputs(prompt, out);
  std::fflush(out);
  return read_word(in, field, capacity);
}

}  // namespace

int run_setup(std::FILE* in, std::FILE* out, std::FILE* errors,
              const std::filesystem::path& directory, ConsoleCharset charset) {
  std::fputs(console_text(title_frame(), charset).c_str(), out);
  std::fputs("\n", out);
  for (const char* line : EXAMPLE) std::fputs(line, out);

  SetupAnswers answers;
  // The && chain stops at the first question that gets no word, so later prompts are not printed
  // once the input has ended.
  bool answered = ask(in, out, "\nLUMIDESK-Laufwerk : ", answers.shell_drive, DRIVE_CAPACITY) &&
                  ask(in, out, "LUMIDESK-Pfad     : ", answers.shell_path, PATH_CAPACITY) &&
                  ask(in, out, "\n\nPOVRAY-Laufwerk   : ", answers.povray_drive, DRIVE_CAPACITY) &&
                  ask(in, out, "POVRAY-Pfad       : ", answers.povray_path, PATH_CAPACITY);
  if (!answered) {
    // Ends the line on which the unanswered prompt left the cursor.
    std::fputs("\n", out);
    std::fflush(out);
    std::fprintf(errors,
                 "%s: the input ended before all four answers were given; start.bat was not "
                 "written\n",
                 PROGRAM_NAME);
    return 1;
  }

  std::string error;
  if (!write_start_batch(directory, start_batch_text(answers), error)) {
    // Flushed first so that, when both streams share a terminal, the dialog's text comes before
    // the error line.
    std::fflush(out);
    std::fprintf(errors, "%s: %s; start.bat was not written\n", PROGRAM_NAME, error.c_str());
    return 1;
  }
  std::fputs("\n START.BAT neu generiert...\n", out);
  std::fflush(out);
  return 0;
}

}  // namespace setup
