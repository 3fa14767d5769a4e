/*
 * Turns two environment variables into a complete drive setup, where a bad value costs a warning
 * and not a failure. The list parser builds its result aside and hands it over only once the whole
 * list has passed, so the reader can let it write straight into a config that already holds the
 * default. The floppy count is settled after the mappings because the last check needs both.
 */
#include "pc/dos/drive_config.h"

#include <cctype>

#include "pc/files/printable.h"

namespace pc {

bool parse_drive_list(std::string_view text, std::vector<DriveMapping>& mappings,
                      std::string& error) {
  std::vector<DriveMapping> parsed;
  while (!text.empty()) {
    // Without a ';' the item is the whole rest and emptying text ends the loop; doubled or
    // trailing semicolons give empty items, which are skipped.
    size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (item.empty()) continue;
    // Requiring three characters also keeps dir from being empty, so front() below has something
    // to read.
    if (item.size() < 3 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0]))) {
      error = "expected LETTER=/directory, got '" + printable(item) + "'";
      return false;
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
    std::string dir(item.substr(2));
    if (dir.front() != '/') {
      error = std::string("drive ") + letter + ": needs an absolute directory, got '" +
              printable(dir) + "'";
      return false;
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Letters are upper case by now, so "c=/a;C=/b" is a duplicate and rejects the whole list.
    for (const DriveMapping& earlier : parsed)
      if (earlier.letter == letter) {
        error = std::string("drive ") + letter + ": is mapped twice";
        return false;
      }
    parsed.push_back(DriveMapping{letter, std::move(dir)});
  }
  if (parsed.empty()) {
    error = "no drive is mapped";
    return false;
  }
  mappings = std::move(parsed);
  return true;
}

DriveConfig read_drive_config(const Environment& env, std::vector<std::string>& warnings) {
  DriveConfig config;
  if (const std::string* drives = find_variable(env, "LMD_DRIVES"); drives && !drives->empty()) {
    std::string error;
    if (!parse_drive_list(*drives, config.mappings, error))
      warnings.push_back("LMD_DRIVES: " + error + "; using C=/");
  }

  if (const std::string* floppies = find_variable(env, "LMD_FLOPPIES");
      floppies && !floppies->empty()) {
    if (*floppies == "1" || *floppies == "2")
      config.floppies = (*floppies)[0] - '0';
    else
      warnings.push_back("LMD_FLOPPIES='" + printable(*floppies) + "' is neither 1 nor 2; using 1");
  }

  if (config.floppies == 1)
    for (const DriveMapping& mapping : config.mappings)
      if (mapping.letter == 'B')
        warnings.push_back("LMD_DRIVES: with one floppy drive B: is a second name of A:; B=" +
                           printable(mapping.host_dir) + " is not used (set LMD_FLOPPIES=2)");
  return config;
}

}  // namespace pc
