/*
 * Turns the switches of a translated render into the plan its strips share, or into a reason not
 * to spread it. Switches are read in order: some refuse the render, some are kept apart as picture
 * facts, and the rest go to every strip. The size, scene and format are checked after the last
 * switch, since a later one can replace an earlier. A refusal is an ordinary result, which the
 * caller tests before using the other fields.
 */
#include "adapter/spread/spread_options.h"

#include <charconv>
#include <string_view>

#include "adapter/povray_switch.h"

namespace adapter {

namespace {

// The whole text must be a positive int: "640" passes, while "", "0", "640x" and a number too big
// for int fail. After a failure `value` may already hold the leading digits.
bool whole_number(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value > 0;
}

// Starts from a fresh plan, so switches gathered before the refusal are dropped.
SpreadPlan refused(std::string reason, bool silent = false) {
  SpreadPlan plan;
  plan.refusal = std::move(reason);
  plan.silent = silent;
  return plan;
}

}  // namespace

bool passes_through_parallel(const std::string& name) {
  return name.find_first_of("{}\t\n\r") == std::string::npos;
}

SpreadPlan plan_spread(const Translation& translation, const std::string& directory) {
  if (translation.output_name.empty())
    return refused("no output file is written, so there is nothing to spread", true);
  SpreadPlan plan;
  plan.output_name = translation.output_name;
  char type = '\0';
  bool display = false, pause = false;
  for (const PovraySwitch& parsed : translation.switches) {
    const std::string word = parsed.word();
    if (!parsed.is_switch())
      return refused("'" + word + "' is not a switch; only switches can be spread");
    // GNU parallel's job table is one strip a line and one switch a column.
    if (word.find_first_of("\t\n\r") != std::string::npos)
      return refused("the switch " + word + " holds a tab or a line break");
    const bool on = parsed.on();
    const char letter = parsed.letter();
    const std::string_view rest = parsed.value;
    if (letter == 's' || letter == 'e' || letter == 'k')
      return refused(word + " renders a part or an animation; only whole pictures are spread");
    // `continue` keeps a switch out of the strips' list; `break`, or a letter with no case, lets
    // it reach the push_back below.
    switch (letter) {
      case 'i':
        plan.scene = std::string(rest);
        continue;
      case 'w':
        // +WTn is 3.7's number of threads, each strip's as well.
        if (parsed.names("wt")) break;
        if (!whole_number(rest, plan.width))
          return refused("the width " + word + " is not a number");
        continue;
      case 'h':
        if (!whole_number(rest, plan.height))
          return refused("the height " + word + " is not a number");
        continue;
      case 'f':
        // The last +f with a letter wins: "+ft +fp" gives p, and a later -f leaves p standing.
        if (on && !rest.empty()) type = lower_ascii(rest[0]);
        if (rest.size() > 1)
          return refused(word + " asks for a bit depth spread renders do not write");
        continue;
      case 'd':
        display = display || on;
        continue;
      case 'p':
        if (rest.empty()) {
          pause = pause || on;
          continue;
        }
        break;
      case 'l':
        // A host would read its own files at that path, not this machine's.
        return refused(word +
                       " names a library directory of this machine, which the hosts "
                       "would read as their own");
      case 'o':
      case 'c':
      case 'v':
        continue;
    }
    plan.strip_arguments.push_back(word);
  }
  if (type == 't')
    plan.format = PictureFormat::tga;
  else if (type == 'p')
    plan.format = PictureFormat::ppm;
  else
    return refused("spread renders write TGA (+ft) or PPM (+fp) only");
  // Zero can only mean not given, as whole_number refuses it.
  if (plan.width == 0 || plan.height == 0) return refused("the picture size (+w, +h) is not given");
  if (plan.scene.empty()) return refused("no scene is named (+i)");
  if (plan.scene.find('/') != std::string::npos)
    return refused("the scene " + plan.scene + " is not in the working directory");
  if (!passes_through_parallel(plan.scene) || !passes_through_parallel(directory))
    return refused(
        "the scene's name or directory holds {, } or a line break, which GNU parallel "
        "would not pass as they are");

  // One +i, +w and +h with the final values, however often they were repeated.
  std::vector<std::string> head{"+i" + plan.scene, "+w" + std::to_string(plan.width),
                                "+h" + std::to_string(plan.height)};
  plan.strip_arguments.insert(plan.strip_arguments.begin(), head.begin(), head.end());
  for (const char* word : {"+ft", "-d", "-p", "-c", "-v"}) plan.strip_arguments.push_back(word);
  if (display || pause)
    plan.notes.push_back(
        "the strips of a spread render are rendered without display or pause "
        "(-d -p): the picture is shown by none of the hosts");
  return plan;
}

// Matches the whole +i word that plan_spread put in front. `plan.scene` keeps the old name, so a
// second call would find nothing to rename.
void rename_scene(SpreadPlan& plan, const std::string& plain) {
  for (std::string& word : plan.strip_arguments)
    if (word == "+i" + plan.scene) word = "+i" + plain;
}

}  // namespace adapter
