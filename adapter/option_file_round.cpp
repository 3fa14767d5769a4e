/*
 * Compares the option file about to be rendered with the note in the DOS session, and takes the
 * note out before comparing. With no session file, no readable session or no note, there is
 * nothing to compare and the file is accepted.
 */
#include "adapter/option_file_round.h"

#include <cstdlib>
#include <filesystem>

#include "adapter/adapter_messages.h"
#include "pc/dos/dos_session.h"
#include "pc/files/environment.h"

namespace adapter {

bool take_option_file_of_round(const std::string& path, std::optional<bool>& preview,
                               std::string& refusal) {
  const std::string file = pc::environment_value(pc::SESSION_VARIABLE);
  if (file.empty()) return true;
  pc::DosSession session;
  std::string error;
  if (!pc::read_dos_session(file, session, error) || !session.option_file) return true;
  const std::string written = *session.option_file;
  const std::optional<pc::OptionRound> round = session.option_round;
  // An empty name, unlike no name, marks a note already taken: with `written` empty the test below
  // refuses.
  session.option_file = std::string();
  session.option_round.reset();
  if (!pc::write_dos_session(file, session, error))
    say(std::string(pc::SESSION_VARIABLE) + ": " + error);
  std::error_code ignored;
  if (!written.empty() && std::filesystem::equivalent(path, written, ignored)) {
    if (round) preview = *round == pc::OptionRound::preview;
    return true;
  }
  refusal = "the option file " + path +
            " was not written by the shell for this render (it is left from an earlier one); "
            "nothing is rendered";
  return false;
}

}  // namespace adapter
