#include "pc/dos/drive_config.h"

#include <cctype>

#include "pc/files/printable.h"

namespace pc {

bool parse_drive_list(std::string_view text, std::vector<DriveMapping>& mappings,
                      std::string& error) {
  std::vector<DriveMapping> parsed;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (item.empty()) continue;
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

}  // namespace pc
