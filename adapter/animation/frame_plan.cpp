#include "adapter/animation/frame_plan.h"

#include <algorithm>

#include "adapter/povray_switch.h"

namespace adapter {

namespace {

// POV-Ray plans at most this many frames; more is no animation anyone renders.
constexpr long MOST_FRAMES = 100000;

int digits_of(long number) {
  int digits = 1;
  for (number = number < 0 ? -number : number; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

FramePlan plan_frames(const IniAnimation& animation) {
  FramePlan plan;
  if (!animation.final_frame) return plan;
  const long final = *animation.final_frame;
  const long initial = animation.initial_frame.value_or(1);
  const long start = std::max(animation.subset_start.value_or(initial), initial);
  const long end = std::min(animation.subset_end.value_or(final), final);
  const long step = std::max(animation.frame_step.value_or(1), 1L);
  plan.digits = digits_of(final);
  for (long frame = start; frame <= end && plan.frames.size() < MOST_FRAMES; frame += step)
    plan.frames.push_back(frame);
  // A subset outside the frames, or a final frame before the first: 3.7 renders the first.
  if (plan.frames.empty()) plan.frames.push_back(start);
  return plan;
}

std::string frame_name(const std::string& output, long frame, int digits) {
  std::string number = std::to_string(frame < 0 ? -frame : frame);
  if (static_cast<int>(number.size()) < digits)
    number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
  if (frame < 0) number.insert(0, 1, '-');
  const size_t name_at = output.find_last_of('/') + 1;
  size_t dot = output.rfind('.');
  if (dot == std::string::npos || dot < name_at) dot = output.size();
  return output.substr(0, dot) + number + output.substr(dot);
}

bool is_preview(const std::vector<std::string>& options) {
  // The last word of each kind counts, as it does for POV-Ray.
  std::string antialias, quality, file, display, verbose;
  for (const std::string& word : options) {
    switch (parse_switch(word).letter()) {
      case 'a':
        antialias = word;
        break;
      case 'q':
        quality = word;
        break;
      case 'f':
        file = word;
        break;
      case 'd':
        display = word;
        break;
      case 'v':
        verbose = word;
        break;
    }
  }
  return antialias == "-a" && quality == "+q2" && file == "-f" && display == "+d" &&
         verbose == "-v";
}

}  // namespace adapter
