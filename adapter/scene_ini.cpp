/*
 * Reads the INI file beside a scene and sorts its lines into options to pass on, settings left out
 * with a note, and errors that refuse the whole file. read_scene_ini loads the bytes and
 * parse_scene_ini cuts them into lines for one IniReader, which fills the SceneIni they return.
 * Lines of switches and Key=Value lines meet in the same checks, and frame numbers are also kept
 * apart in `animation`. A caller has to look at `refusal` first: when it is set, `options` is
 * empty.
 */
#include "adapter/scene_ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "adapter/ascii_case.h"
#include "adapter/option_file.h"
#include "pc/files/host_file.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// The kind decides a key's fate in take_setting: number and text keys become options, number keys
// only after their value is checked, while the other three become a note and never reach the
// options.
enum class KeyKind {
  number,     // 3.7 refuses a value that does not begin with a number
  text,       // any value, also none (names, paths, on/off)
  shell,      // LMD.CFG sets it
  shell_out,  // a command POV-Ray would run
  unchecked,  // a file of further keys, which would pass without these checks
};

// What the animation's frames are made of, for the adapter to know which frames a render
// writes.
enum class FrameKey { none, initial, final, subset_start, subset_end, step };

// `name` is also the spelling passed on, however the file wrote it. `frame` stays none except for
// the five keys that choose an animation's frames.
struct IniKey {
  std::string_view name;
  KeyKind kind;
  FrameKey frame = FrameKey::none;
};

// Every key POV-Ray 3.7 takes in an INI file; a number key is one 3.7 refuses "abc" for.
constexpr IniKey INI_KEYS[] = {
    {"All_Console", KeyKind::text},
    {"All_File", KeyKind::text},
    {"Antialias", KeyKind::shell},
    {"Antialias_Depth", KeyKind::number},
    {"Antialias_Gamma", KeyKind::number},
    {"Antialias_Threshold", KeyKind::shell},
    {"Append_File", KeyKind::text},
    {"Bits_Per_Color", KeyKind::number},
    {"Bits_Per_Colour", KeyKind::number},
    {"Bounding", KeyKind::text},
    {"Bounding_Method", KeyKind::number},
    {"Bounding_Threshold", KeyKind::number},
    {"Buffer_Output", KeyKind::text},
    {"Buffer_Size", KeyKind::text},
    {"Clock", KeyKind::number},
    {"Clockless_Animation", KeyKind::text},
    {"Compression", KeyKind::number},
    {"Continue_Trace", KeyKind::shell},
    {"Create_Histogram", KeyKind::text},
    {"Create_Ini", KeyKind::text},
    {"Cyclic_Animation", KeyKind::text},
    {"Debug_Console", KeyKind::text},
    {"Debug_File", KeyKind::text},
    {"Declare", KeyKind::text},
    {"Display", KeyKind::shell},
    {"Display_Gamma", KeyKind::number},
    {"Dither", KeyKind::text},
    {"Dither_Method", KeyKind::text},
    {"Draw_Vistas", KeyKind::text},
    {"End_Column", KeyKind::number},
    {"End_Row", KeyKind::number},
    {"Fatal_Console", KeyKind::text},
    {"Fatal_Error_Command", KeyKind::shell_out},
    {"Fatal_Error_Return", KeyKind::shell_out},
    {"Fatal_File", KeyKind::text},
    {"Field_Render", KeyKind::text},
    {"File_Gamma", KeyKind::number},
    {"Final_Clock", KeyKind::number},
    {"Final_Frame", KeyKind::number, FrameKey::final},
    {"Frame_Step", KeyKind::number, FrameKey::step},
    {"Grayscale_Output", KeyKind::text},
    {"Height", KeyKind::shell},
    {"High_Reproducibility", KeyKind::text},
    {"Histogram_Grid_Size", KeyKind::text},
    {"Histogram_Name", KeyKind::text},
    {"Histogram_Type", KeyKind::text},
    {"Include_Header", KeyKind::text},
    {"Include_Ini", KeyKind::unchecked},
    {"Initial_Clock", KeyKind::number},
    {"Initial_Frame", KeyKind::number, FrameKey::initial},
    {"Input_File_Name", KeyKind::shell},
    {"Jitter", KeyKind::text},
    {"Jitter_Amount", KeyKind::number},
    {"Library_Path", KeyKind::text},
    {"Light_Buffer", KeyKind::text},
    {"Max_Image_Buffer_Memory", KeyKind::number},
    {"Odd_Field", KeyKind::text},
    {"Output_Alpha", KeyKind::text},
    {"Output_File_Name", KeyKind::shell},
    {"Output_File_Type", KeyKind::shell},
    {"Output_To_File", KeyKind::shell},
    {"Palette", KeyKind::text},
    {"Pause_When_Done", KeyKind::shell},
    {"Post_Frame_Command", KeyKind::shell_out},
    {"Post_Frame_Return", KeyKind::shell_out},
    {"Post_Scene_Command", KeyKind::shell_out},
    {"Post_Scene_Return", KeyKind::shell_out},
    {"Pre_Frame_Command", KeyKind::shell_out},
    {"Pre_Frame_Return", KeyKind::shell_out},
    {"Pre_Scene_Command", KeyKind::shell_out},
    {"Pre_Scene_Return", KeyKind::shell_out},
    {"Preview_End_Size", KeyKind::number},
    {"Preview_Start_Size", KeyKind::number},
    {"Quality", KeyKind::shell},
    {"Radiosity_File_Name", KeyKind::text},
    {"Radiosity_From_File", KeyKind::text},
    {"Radiosity_To_File", KeyKind::text},
    {"Radiosity_Vain_Pretrace", KeyKind::text},
    {"Real_Time_Raytracing", KeyKind::text},
    {"Remove_Bounds", KeyKind::text},
    {"Render_Block_Size", KeyKind::number},
    {"Render_Block_Step", KeyKind::number},
    {"Render_Console", KeyKind::text},
    {"Render_File", KeyKind::text},
    {"Render_Pattern", KeyKind::number},
    {"Sampling_Method", KeyKind::number},
    {"Split_Unions", KeyKind::text},
    {"Start_Column", KeyKind::number},
    {"Start_Row", KeyKind::number},
    {"Statistic_Console", KeyKind::text},
    {"Statistic_File", KeyKind::text},
    {"Subset_End_Frame", KeyKind::number, FrameKey::subset_end},
    {"Subset_Start_Frame", KeyKind::number, FrameKey::subset_start},
    {"Test_Abort", KeyKind::shell},
    {"Test_Abort_Count", KeyKind::number},
    {"User_Abort_Command", KeyKind::shell_out},
    {"User_Abort_Return", KeyKind::shell_out},
    {"Verbose", KeyKind::shell},
    {"Version", KeyKind::number},
    {"Video_Mode", KeyKind::text},
    {"Vista_Buffer", KeyKind::text},
    {"Warning_Console", KeyKind::text},
    {"Warning_File", KeyKind::text},
    {"Warning_Level", KeyKind::number},
    {"Width", KeyKind::shell},
    {"Work_Threads", KeyKind::number},
};

// The carriage return counts as blank, so files with DOS line ends read like others. The line feed
// is not needed: lines are already cut at it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Returns a pointer into the constant table, good for the whole run, or null for a key the table
// lacks. Case does not matter: "WIDTH" finds Width.
const IniKey* find_key(std::string_view name) {
  for (const IniKey& key : INI_KEYS)
    if (same_in_any_case(key.name, name)) return &key;
  return nullptr;
}

// The text before a `;` that is not inside quotes: 3.7's comment after a value.
std::string_view before_comment(std::string_view text) {
  // Holds the mark that opened the quotes, so that the other mark inside them is plain text. From
  // "a;b" ; note, with its double quotes, the first semicolon is kept and the second ends the
  // value. If the quotes are never closed, the whole rest is kept.
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (quote) {
      if (text[i] == quote) quote = 0;
    } else if (text[i] == '"' || text[i] == '\'') {
      quote = text[i];
    } else if (text[i] == ';') {
      return text.substr(0, i);
    }
  }
  return text;
}

// The whole number a value begins with, as 3.7 reads it: an optional sign, digits, and a
// fraction that is cut off ("3.7" is frame 3). None when it begins with no number.
std::optional<long> leading_number(std::string_view value) {
  // An opening quote is skipped, so a quoted number is read like a bare one.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  long number = 0;
  size_t digits = 0;
  // From 1000000000 on, further digits are passed over but not added, so the number stays below
  // ten times that however long the value is. `digits` still counts them, as the check for a point
  // or comma needs the place where they end.
  for (; digits < value.size() && value[digits] >= '0' && value[digits] <= '9'; ++digits)
    if (number < 1000000000L) number = number * 10 + (value[digits] - '0');
  size_t after = digits;
  size_t fraction_digits = 0;
  if (after < value.size() && value[after] == '.')
    for (++after; after < value.size() && value[after] >= '0' && value[after] <= '9'; ++after)
      ++fraction_digits;
  // Digits on either side of the point are enough: ".5" gives 0, while "." or "+" alone gives
  // none. Text after the number is let through: "12abc" gives 12.
  if (digits == 0 && fraction_digits == 0) return std::nullopt;
  // A comma right after the number makes the value unreadable, so "1,5" is refused and not taken
  // as 1.
  if (after < value.size() && value[after] == ',') return std::nullopt;
  return negative ? -number : number;
}

// Looks for a point anywhere, so "3.0" counts as a fraction as well as "0.5".
bool is_fraction(std::string_view value) { return value.find('.') != std::string_view::npos; }

// Sorts one line at a time into the SceneIni it refers to, which must outlive it. Its methods that
// return bool share one rule: false means that `refusal` is set and reading must stop, true that
// the line or word was dealt with, even if only by a note.
class IniReader {
 public:
  IniReader(SceneIni& ini, std::string shown) : ini_(ini), shown_(std::move(shown)) {}

  // False when the line is refused; `refusal` then says why.
  bool take_line(std::string_view line, size_t number) {
    // Set before anything else, because every refusal and note below takes its line number from
    // it.
    number_ = number;
    line = trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return true;
    // Here the comment is cut off before the words are split. A setting keeps its whole line, and
    // take_setting cuts the comment from the value alone; a semicolon before the equals sign
    // therefore makes the key unreadable.
    if (line.front() == '+' || line.front() == '-') return take_switches(before_comment(line));
    return take_setting(line);
  }

 private:
  std::string where() const { return shown_ + " line " + std::to_string(number_) + ": "; }

  // Returns false so that a caller can refuse and leave in one statement.
  bool refuse(const std::string& reason) {
    ini_.refusal = where() + reason;
    return false;
  }

  // Leaving out is milder than refusing: the reader goes on and the note tells the user what had
  // no effect. The last branch speaks of a file of keys, so only the three kinds that are left out
  // may come here.
  void leave_out(std::string_view what, KeyKind kind) {
    std::string reason;
    if (kind == KeyKind::shell)
      reason = "LUMIDESK sets it (LMD.CFG)";
    else if (kind == KeyKind::shell_out)
      reason = "the INI of a scene runs no commands";
    else
      reason = "the keys of that file would pass unchecked";
    ini_.notes.push_back(where() + std::string(what) + " is left out: " + reason);
  }

  // Serves both keys and switches; `written` is the setting as messages show it. FrameKey::none
  // succeeds at once, so take_setting can call this for each key it passes on. A frame given twice
  // keeps the later number.
  bool set_frame(FrameKey frame, std::string_view value, std::string_view written) {
    if (frame == FrameKey::none) return true;
    std::optional<long> number = leading_number(value);
    if (!number) return refuse("POV-Ray cannot read " + std::string(written) + ": not a number");
    // Only the subset's ends are refused here. An initial or final frame of "3.7" has passed
    // leading_number as 3.
    if ((frame == FrameKey::subset_start || frame == FrameKey::subset_end) && is_fraction(value))
      return refuse(std::string(written) +
                    " gives a fraction of the animation; give the frame's number instead");
    IniAnimation& animation = ini_.animation;
    switch (frame) {
      case FrameKey::initial:
        animation.initial_frame = number;
        break;
      case FrameKey::final:
        animation.final_frame = number;
        break;
      case FrameKey::subset_start:
        animation.subset_start = number;
        break;
      case FrameKey::subset_end:
        animation.subset_end = number;
        break;
      case FrameKey::step:
        animation.frame_step = number;
        break;
      case FrameKey::none:
        break;
    }
    return true;
  }

  // A line `Key=Value`, or such a word among switches.
  bool take_setting(std::string_view line) {
    size_t equals = line.find('=');
    // Without an equals sign this takes the whole line, and the line is refused below. Blanks
    // around the name are dropped, so "Clock = 2" is read, but a blank inside it is refused.
    std::string_view name = trimmed(line.substr(0, equals));
    bool plain_name = !name.empty();
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
        plain_name = false;
    if (equals == std::string_view::npos || !plain_name)
      return refuse("POV-Ray cannot read '" + std::string(line) +
                    "': a line is Key=Value, switches or a comment");
    const IniKey* key = find_key(name);
    if (!key) return refuse("POV-Ray 3.7 knows no key " + std::string(name));
    // The line is split at its first equals sign only: "Declare=a=1" has the value "a=1".
    std::string_view value = trimmed(before_comment(line.substr(equals + 1)));
    // The option is built from the table's spelling and the trimmed value, so "clock = 2 ; slow"
    // is passed on as "Clock=2".
    std::string written = std::string(key->name) + "=" + std::string(value);
    // Comes before the number check: the value of a key that is left out does not matter, and a
    // bad one cannot refuse the file.
    if (key->kind == KeyKind::shell || key->kind == KeyKind::shell_out ||
        key->kind == KeyKind::unchecked) {
      leave_out(key->name, key->kind);
      return true;
    }
    if (key->kind == KeyKind::number && !leading_number(value))
      return refuse("POV-Ray cannot read " + written + ": " + std::string(key->name) +
                    " takes a number");
    // Comes before the option is stored, so that a refused frame number is never passed on.
    if (!set_frame(key->frame, value, written)) return false;
    ini_.options.push_back(written);
    return true;
  }

  // Cuts the line at blanks and judges each word by its first character. Quotes do not hold a word
  // together here, so a value with a blank in it has to stand on a Key=Value line of its own.
  bool take_switches(std::string_view line) {
    size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && is_blank(line[at])) ++at;
      size_t end = at;
      while (end < line.size() && !is_blank(line[end])) ++end;
      std::string_view word = line.substr(at, end - at);
      at = end;
      if (word.empty()) continue;
      // A word without a sign must be a whole setting: "+kfi1 Clock=2" is a switch and a setting,
      // whereas "Clock = 2" after a switch falls into three words and is refused at the first.
      if (word.front() != '+' && word.front() != '-') {
        if (!take_setting(word)) return false;
        continue;
      }
      if (!take_switch(word)) return false;
    }
    return true;
  }

  // Sorts one switch in three steps: those LUMIDESK sets are left out with a note, those that
  // choose frames are recorded, and what remains is passed on as written, without a check that
  // POV-Ray knows it.
  bool take_switch(std::string_view word) {
    if (word.size() < 2) return refuse("POV-Ray cannot read the switch " + std::string(word));
    const std::string_view rest = word.substr(1);
    auto starts = [&](std::string_view prefix) {
      return rest.size() >= prefix.size() &&
             same_in_any_case(rest.substr(0, prefix.size()), prefix);
    };
    // Tells a switch from longer ones with the same first letter: "w640" has a digit after the w
    // and is the width, "wt4" does not and is another switch. The size is compared first, so that
    // rest[letters] is not read past the end.
    auto followed_by_number = [&](size_t letters) {
      return rest.size() == letters || (rest[letters] >= '0' && rest[letters] <= '9') ||
             rest[letters] == '.';
    };
    const char letter = lower_ascii(rest[0]);
    // Stays false for letters without a case below, which lets their switches through.
    bool shell = false;
    switch (letter) {
      case 'w':  // +wt is the number of threads
      case 'h':  // +hi, +ht and the others are the histogram and the header include
      case 'a':  // +am, +ag and the others are antialiasing settings of their own
        shell = followed_by_number(1);
        break;
      case 'p':
      case 'v':
      case 'c':
        // Only the bare letter is left out; with anything after it the switch is passed on.
        shell = rest.size() == 1;
        break;
      case 'q':
      case 'o':
      case 'f':
      case 'd':
      case 'i':
      case 'x':
        // These are left out whatever follows the letter.
        shell = true;
        break;
    }
    if (shell) {
      leave_out(word, KeyKind::shell);
      return true;
    }
    struct FrameSwitch {
      std::string_view prefix;
      FrameKey frame;
    };
    // No prefix here begins another, so at most one matches. For "+kff20" the rest after the
    // prefix is "20", which becomes the final frame; "+kff" alone has no number and is refused.
    for (FrameSwitch frame_switch :
         {FrameSwitch{"kfi", FrameKey::initial}, FrameSwitch{"kff", FrameKey::final},
          FrameSwitch{"sf", FrameKey::subset_start}, FrameSwitch{"ef", FrameKey::subset_end}})
      if (starts(frame_switch.prefix)) {
        if (!set_frame(frame_switch.frame, rest.substr(frame_switch.prefix.size()), word))
          return false;
        break;
      }
    // Frame switches arrive here too: recording the number does not replace passing the switch on.
    ini_.options.emplace_back(word);
    return true;
  }

  SceneIni& ini_;
  std::string shown_;
  size_t number_ = 0;
};

}  // namespace

// An empty result has two meanings: with `error` untouched there is no INI, with `error` set there
// are several and none was chosen.
std::string find_scene_ini(const std::string& scene, std::string& error) {
  fs::path path(scene);
  std::string stem = path.filename().string();
  // Only the last extension is cut, so "a.b.pov" looks for "a.b.ini". A dot at the very start does
  // not count as one: ".pov" looks for ".pov.ini".
  if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  std::vector<std::string> found =
      find_option_files((path.parent_path() / (stem + ".ini")).string());
  if (found.size() > 1) {
    error = "several files are the INI of " + path.filename().string() + " in any case (";
    for (size_t i = 0; i < found.size(); ++i)
      error += (i ? ", " : "") + fs::path(found[i]).filename().string();
    error += "); keep one of them";
    return {};
  }
  return found.empty() ? std::string() : found.front();
}

// Does not touch the file system: `name` is kept in the result, and its last part is shown in
// messages.
SceneIni parse_scene_ini(std::string_view text, const std::string& name) {
  SceneIni ini;
  ini.name = name;
  ini.text = std::string(text);
  const std::string shown = fs::path(name).filename().string();
  // Checked over the whole text before any line is read, sections included. The line number is 1
  // plus the line feeds before the byte.
  if (text.find('\0') != std::string_view::npos) {
    size_t line = 1;
    for (char c : text.substr(0, text.find('\0'))) line += c == '\n';
    ini.refusal = shown + " line " + std::to_string(line) + ": a NUL byte; this is no INI file";
    return ini;
  }
  IniReader reader(ini, shown);
  size_t number = 0;
  // With <=, a last line without a line feed is read like the others, and a text that ends in one
  // gives a final empty line, which is accepted as blank. Setting `at` one past the line's end is
  // what finishes the loop.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    std::string_view content = trimmed(line);
    // A file named without a section is read up to its first section.
    if (!content.empty() && content.front() == '[') break;
    if (!reader.take_line(line, number)) {
      // Options from the lines before are dropped, so that no part of a refused file is used.
      // Notes and frame numbers already taken stay in the result.
      ini.options.clear();
      return ini;
    }
  }
  return ini;
}

// Always returns a SceneIni with its name set; a file that cannot be opened or is too large has
// its refusal set and its text empty.
SceneIni read_scene_ini(const std::string& path) {
  SceneIni ini;
  ini.name = path;
  const std::string shown = fs::path(path).filename().string();
  const int fd = pc::open_regular_file(path.c_str());
  // errno is looked at before any other system call could change it.
  if (fd < 0) {
    ini.refusal = shown + ": " +
                  (errno == EINVAL ? std::string("not a regular file") : std::strerror(errno)) +
                  "; an INI beside the scene must be a file";
    return ini;
  }
  // One byte more than is allowed: if the buffer fills up, the file is too large, and no more of
  // it has to be read to know that.
  std::string text(SCENE_INI_MOST_BYTES + 1, '\0');
  size_t got = 0;
  // read may give fewer bytes than asked for, so each round goes on behind what is already there.
  for (ssize_t n; got < text.size() && (n = read(fd, &text[got], text.size() - got)) > 0;)
    got += static_cast<size_t>(n);
  close(fd);
  if (got > SCENE_INI_MOST_BYTES) {
    ini.refusal = shown + ": larger than " + std::to_string(SCENE_INI_MOST_BYTES / 1024) +
                  " KB; no INI of a scene is";
    return ini;
  }
  // Cuts off the unused zero bytes, which parse_scene_ini would otherwise refuse as NUL bytes.
  text.resize(got);
  return parse_scene_ini(text, path);
}

}  // namespace adapter
