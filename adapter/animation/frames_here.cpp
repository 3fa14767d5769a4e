/*
 * Renders an animation's frames, on other hosts when a list of them is given and otherwise here,
 * and returns the exit code. render_animation_here settles names and refusals, finds the frames
 * already there, offers the missing ones to the hosts, and gives what is left to POV-Ray in runs
 * of neighbouring frames. POV-Ray writes into a private directory, from which FrameTick moves each
 * whole frame to its name beside the scene; where it stands after a run tells which frame failed.
 * A preview or a plan of one frame takes the same path, but without the reuse of frames, the hosts
 * and the film.
 */
#include "adapter/animation/frames_here.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "adapter/adapter_messages.h"
#include "adapter/animation/frame_file.h"
#include "adapter/animation/frame_record.h"
#include "adapter/animation/frames_spread.h"
#include "adapter/child_run.h"
#include "adapter/overwrite_guard.h"
#include "adapter/povray_switch.h"
#include "adapter/render_links.h"
#include "adapter/render_record.h"
#include "adapter/spread/spread_costs.h"
#include "adapter/spread/staging_directory.h"
#include "pc/files/host_file.h"
#include "pc/files/host_file_writer.h"
#include "pc/files/working_directory.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

void say_and_note(const std::string& line) {
  say(line);
  note_adapter_line(line);
}

struct Frame {
  long number = 0;
  size_t position = 0;   // 1-based, in the plan
  std::string name;      // beside the scene
  std::string rendered;  // where POV-Ray writes it
};

// The last switch whose value starts with a digit wins; others are passed over. 0 when there is
// none.
int last_number(const std::vector<PovraySwitch>& switches, char letter) {
  int value = 0;
  for (const PovraySwitch& parsed : switches) {
    if (parsed.letter() == letter && !parsed.value.empty() && parsed.value[0] >= '0' &&
        parsed.value[0] <= '9')
      value = std::atoi(parsed.value.c_str());
  }
  return value;
}

// Whether the last switch of `letter` (alone, as +p and +d are) is on.
bool last_on(const std::vector<PovraySwitch>& switches, char letter) {
  bool on = false;
  for (const PovraySwitch& parsed : switches) {
    if (parsed.alone(letter)) on = parsed.on();
  }
  return on;
}

// Moves a frame from the private directory to its place by reading and rewriting it. The private
// copy is removed even when the write fails; only a failed read leaves it.
bool write_frame(const Frame& frame, std::string& error) {
  std::string bytes, reason;
  if (!pc::read_host_file(frame.rendered, bytes, reason)) {
    error = "cannot read the frame POV-Ray wrote: " + reason;
    return false;
  }
  int failure = pc::replace_host_file(
      frame.name, bytes,
      {pc::HostFileSync::Synced, pc::ReadOnlyFile::Kept, pc::SameBytes::Written});
  unlink(frame.rendered.c_str());
  if (failure != 0) {
    error = "cannot write the frame " + frame.name + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

// Writes each frame of a run as soon as it is whole, and keeps the bar on the animation.
class FrameTick : public StatusTick {
 public:
  // `frames` is the animation's total that the bar shows, `to_render` only what this call still
  // has to render; the time left is worked out from the latter.
  FrameTick(StatusFilter& filter, FrameFormat format, int width, int height, long frames,
            size_t to_render, int64_t started_ms)
      : filter_(filter),
        format_(format),
        width_(width),
        height_(height),
        frames_(frames),
        to_render_(to_render),
        started_ms_(started_ms) {}

  // Starts watching a new run from its first frame. done_ is not reset, as it counts over the runs
  // together.
  void start_run(std::vector<Frame> run) {
    run_ = std::move(run);
    next_ = 0;
  }

  std::string tick(int64_t now_ms) override {
    // Frames are taken strictly in order, stopping at the first that is not whole yet, so next_ is
    // also the frame POV-Ray is at. Several may have become whole since the last tick.
    while (next_ < run_.size() &&
           whole_frame_file(run_[next_].rendered, format_, width_, height_)) {
      // next_ stays on the frame that could not be written, and error_ is never cleared, so the
      // caller finds both after the run.
      if (!write_frame(run_[next_], error_)) return {};
      ++next_;
      ++done_;
    }
    if (next_ >= run_.size()) return {};
    // The -1 stands while no work is done yet and no time left can be told.
    FrameProgress progress{static_cast<long>(run_[next_].position), frames_, -1};
    const double part = filter_.rendering() ? std::max(filter_.percent(), 0) / 100.0 : 0.0;
    const double worked = static_cast<double>(done_) + part;
    // The time so far is scaled by the work left over the work done. With 10 frames to render, 2
    // done and the third at 50 percent, worked is 2.5; after 50 seconds that leaves 50 * 7.5 / 2.5
    // = 150 seconds.
    if (worked > 0)
      progress.left_ms = static_cast<int64_t>((now_ms - started_ms_) *
                                              (static_cast<double>(to_render_) - worked) / worked);
    return filter_.show_frames(progress);
  }

  // The frame the run stopped at, or null when it wrote every one.
  const Frame* unfinished() const { return next_ < run_.size() ? &run_[next_] : nullptr; }
  const std::string& error() const { return error_; }
  size_t done() const { return done_; }

 private:
  StatusFilter& filter_;
  FrameFormat format_;
  int width_, height_;
  long frames_;
  size_t to_render_;
  int64_t started_ms_;
  std::vector<Frame> run_;
  size_t next_ = 0;
  size_t done_ = 0;
  std::string error_;
};

// The plan's frames that are there already from these settings; the record of them made new,
// and the frames of other settings removed, when the settings changed.
std::vector<bool> frames_there(const AnimationRequest& request, const std::vector<Frame>& frames,
                               FrameFormat format, int width, int height) {
  const std::string& output = request.translation.output_name;
  const std::string key = frame_record_key(output);
  std::optional<FrameRecord> record = find_frame_record(key);
  std::vector<bool> there(frames.size(), false);
  // The same settings are not enough: each file is checked too, so a frame deleted or cut short is
  // rendered again.
  if (record && record->fingerprint == request.fingerprint) {
    for (size_t i = 0; i < frames.size(); ++i)
      there[i] = whole_frame_file(frames[i].name, format, width, height);
    return there;
  }
  // The old names are built with the recorded digits, as the new plan may have others: CHESS01.TGA
  // of 24 frames is CHESS001.TGA of 120. This must come before the new record is kept, or
  // leftovers of the old settings would later pass for frames of the new ones.
  if (record)
    for (long number = record->first; number <= record->last; number += record->step)
      unlink(frame_name(output, number, record->digits).c_str());
  const std::vector<long>& numbers = request.plan.frames;
  // The plan's frames are evenly spaced, so the first two give the step.
  const long step = numbers.size() > 1 ? numbers[1] - numbers[0] : 1;
  // Kept before anything is rendered, so that a render stopped halfway can go on from the frames
  // it wrote.
  keep_frame_record(
      {key, request.fingerprint, request.plan.digits, numbers.front(), numbers.back(), step});
  return there;
}

// The runs of consecutive frames to render; the last frame alone when it is to pause.
std::vector<std::vector<Frame>> runs_of(const std::vector<Frame>& frames,
                                        const std::vector<bool>& there, bool pause_at_last) {
  std::vector<std::vector<Frame>> runs;
  bool open = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (there[i]) {
      open = false;
      continue;
    }
    // A frame already there closes the run. With five frames, the third there and a pause wanted,
    // the runs are 1 to 2, 4, and 5 by itself.
    if (!open || (pause_at_last && i + 1 == frames.size())) runs.emplace_back();
    runs.back().push_back(frames[i]);
    open = true;
  }
  return runs;
}

void join_frames(const AnimationRequest& request, const std::vector<Frame>& frames,
                 const std::string& directory) {
  // The caller filled in ffmpeg and its settings; what is known only here is added to a copy.
  FilmRequest film = request.film;
  film.output = request.translation.output_name;
  film.extension = request.translation.output_extension;
  film.directory = directory;
  for (const Frame& frame : frames) film.frames.push_back(frame.name);
  make_film(film);
}

}  // namespace

int render_animation_here(const AnimationRequest& request) {
  const Translation& translation = request.translation;
  const std::vector<long>& numbers = request.plan.frames;
  // One picture takes the plain output name, without a frame number.
  const bool one_picture = request.preview || numbers.size() == 1;
  const std::string& output = translation.output_name;
  const FrameFormat format =
      translation.output_extension == ".ppm" ? FrameFormat::ppm : FrameFormat::tga;
  const int width = last_number(translation.switches, 'w');
  const int height = last_number(translation.switches, 'h');

  // A directory of the adapter's own, as a spread render's staging is: one a killed render
  // left is removed by a later one.
  std::unique_ptr<TempDirectory> directory;
  RenderLinks links;
  std::string error;
  // Without an output name nothing is written, so there is no directory and later no frame to
  // watch.
  if (!output.empty()) {
    directory = std::make_unique<TempDirectory>(temporary_directory());
    if (directory->path().empty()) {
      say_and_note("cannot make a directory for the frames in " + temporary_directory() + ": " +
                   directory->why());
      return 1;
    }
    remove_stale_staging(directory->base());
  }
  const std::string frames_directory = directory ? directory->path().string() : "";
  // Frames go to the private directory under POV-Ray's names for them; +c is the adapter's
  // own going on by frames.
  std::vector<std::string> arguments;
  for (PovraySwitch parsed : translation.switches) {
    // +p is dropped here because each run below gets its own +p or -p.
    if (parsed.alone('c') || parsed.alone('p')) continue;
    // The shell's output name is replaced below by one in the private directory, so that POV-Ray
    // never writes over a frame beside the scene itself.
    if (parsed.letter() == 'o' && !output.empty() && parsed.value == output) continue;
    if (parsed.letter() == 'i' && !parsed.value.empty()) {
      parsed.value = links.scene(parsed.value, error);
      if (parsed.value.empty()) {
        say_and_note(error);
        return 1;
      }
    }
    arguments.push_back(parsed.word());
  }
  const std::string rendered_base = frames_directory + "/frame";
  if (!output.empty()) arguments.push_back("+o" + rendered_base + translation.output_extension);
  // A pause counts only when the picture is also displayed.
  const bool pause = last_on(translation.switches, 'p') && last_on(translation.switches, 'd');

  std::vector<Frame> frames;
  // For CHESS.TGA, frame 7 of 24 is CHESS07.TGA beside the scene and frame07.tga in the private
  // directory. The second must be the name POV-Ray itself forms, as FrameTick looks for that file.
  for (size_t i = 0; i < (one_picture ? 1 : numbers.size()); ++i) {
    Frame frame{
        numbers[i], i + 1,
        one_picture ? output : frame_name(output, numbers[i], request.plan.digits),
        frame_name(rendered_base, numbers[i], request.plan.digits) + translation.output_extension};
    frames.push_back(std::move(frame));
  }
  const std::vector<ReadFile> read = files_the_render_reads(scene_argument(translation.switches));
  // Every name is checked before frames_there, which may remove files, and before any rendering:
  // one refusal stops the whole animation with nothing touched.
  for (const Frame& frame : frames) {
    const std::string refusal = overwrite_refusal(frame.name, read);
    if (refusal.empty()) continue;
    say_and_note(refusal);
    return 1;
  }
  std::vector<bool> there(frames.size(), false);
  if (!one_picture && !output.empty()) {
    there = frames_there(request, frames, format, width, height);
    const long already = std::count(there.begin(), there.end(), true);
    // POV-Ray is not started at all; only a missing film is still made. An existing film is left
    // as it is, even when another rate is now asked for.
    if (already == static_cast<long>(frames.size())) {
      say_and_note("all " + std::to_string(frames.size()) + " frames of " + output +
                   " are there already from the same settings; nothing to render");
      if (!fs::exists(film_name(output))) join_frames(request, frames, frames_directory);
      return 0;
    }
    if (already > 0)
      say_and_note(std::to_string(already) + " of " + std::to_string(frames.size()) +
                   " frames of " + output +
                   " are there already from the same settings; rendering the other " +
                   std::to_string(frames.size() - static_cast<size_t>(already)));
  }
  if (!one_picture && !output.empty() && !request.host_list.empty()) {
    std::vector<SpreadFrame> missing;
    // places[i] is the index in `frames` of missing[i], needed to carry the hosts' results back.
    std::vector<size_t> places;
    for (size_t i = 0; i < frames.size(); ++i)
      if (!there[i]) {
        missing.push_back({frames[i].number, frames[i].position, frames[i].name});
        places.push_back(i);
      }
    // The hosts' jobs read the scene under its own name, not through the links here.
    FramesSpreadRequest spread{request.host_list,
                               request.povray,
                               request.parallel,
                               translation.arguments(),
                               format,
                               width,
                               height,
                               request.output,
                               static_cast<long>(frames.size())};
    std::vector<bool> written(missing.size(), false);
    int code = 0;
    const bool ended = spread_frames(spread, missing, written, code);
    // Frames the hosts wrote count as there, so if the spread render did not end the job, only the
    // rest is rendered here.
    for (size_t i = 0; i < places.size(); ++i)
      if (written[i]) there[places[i]] = true;
    // Once the spread render has ended, its code is final and nothing is rendered here; otherwise
    // control falls through to the runs below.
    if (ended && code != 0) {
      if (code != 2) note_failed_frame(missing.front().number);
      return code;
    }
    if (ended) {
      say_and_note("the " + std::to_string(frames.size()) + " frames are " + frames.front().name +
                   " to " + frames.back().name);
      join_frames(request, frames, frames_directory);
      return 0;
    }
  }
  const std::vector<std::vector<Frame>> runs = runs_of(frames, there, pause);
  size_t to_render = 0;
  for (const std::vector<Frame>& run : runs) to_render += run.size();

  StatusFilter filter(request.output, terminal_width(STDERR_FILENO));
  const int64_t started_ms = monotonic_ms();
  FrameTick tick(filter, format, width, height, static_cast<long>(numbers.size()), to_render,
                 monotonic_ms());
  for (const std::vector<Frame>& run : runs) {
    std::vector<std::string> run_arguments = arguments;
    const bool last = run.back().position == frames.size() && !one_picture;
    // Each run is told outright whether to pause. Only the one that holds the last frame may,
    // since a pause in an earlier run would hold up the rest until the user ended it; runs_of has
    // put that last frame in a run of its own.
    run_arguments.push_back(pause && (last || one_picture) ? "+p" : "-p");
    run_arguments.push_back("+sf" + std::to_string(run.front().number));
    run_arguments.push_back("+ef" + std::to_string(run.back().number));
    // With nothing to watch, unfinished() is null, and the checks after the run rest on the exit
    // code alone.
    std::vector<Frame> watched = output.empty() ? std::vector<Frame>{} : run;
    // One picture: POV-Ray names it by its frame or not, as it decides.
    if (one_picture && !watched.empty())
      watched.front().rendered = rendered_base + translation.output_extension;
    tick.start_run(watched);
    filter.start_run();
    int code =
        run_with_status(ChildCommand{request.povray, run_arguments, "povray", ""}, filter, &tick);
    note_povray_ended(filter.first_error());
    // POV-Ray succeeded but the file is not under the name expected, for example frame01.tga
    // instead of frame.tga.
    if (one_picture && !output.empty() && tick.unfinished() && code == 0) {
      // Numbered after all: the one file POV-Ray wrote.
      std::error_code ignored;
      for (const fs::directory_entry& entry : fs::directory_iterator(frames_directory, ignored))
        if (entry.path().extension() == translation.output_extension) {
          watched.front().rendered = entry.path().string();
          // Watching starts again with the name found, and one tick by hand moves the picture into
          // place; the text it returns for the bar is not needed.
          tick.start_run(watched);
          tick.tick(monotonic_ms());
          break;
        }
    }
    // Looked at before the exit code: a frame that could not be stored is a failure even when
    // POV-Ray ended well.
    if (!tick.error().empty()) {
      say_and_note(tick.error());
      return 1;
    }
    if (code != 0) {
      // Without files to watch, POV-Ray's own word on the frame it was at.
      const long at = filter.run_frame();
      if (const Frame* frame = tick.unfinished())
        note_failed_frame(frame->number);
      else if (at >= 1 && at <= static_cast<long>(run.size()))
        note_failed_frame(run[static_cast<size_t>(at - 1)].number);
      return code;
    }
    // An exit code of 0 does not prove the pictures: a frame missing or cut short still fails the
    // render.
    if (const Frame* frame = tick.unfinished()) {
      note_failed_frame(frame->number);
      say_and_note("POV-Ray ended without writing the frame " + frame->name + " whole");
      return 1;
    }
  }
  // What a frame costs here tells whether spreading the next render of the scene pays.
  if (!one_picture && to_render == frames.size())
    record_frames_here(translation.arguments(), pc::working_directory(),
                       (monotonic_ms() - started_ms) / 1000.0, filter.times(),
                       static_cast<int>(runs.size()));
  // A preview or single picture ends without this line and without a film. The count rendered now
  // leaves out frames reused or written by the hosts.
  if (!one_picture && !output.empty()) {
    say_and_note("the " + std::to_string(frames.size()) + " frames are " + frames.front().name +
                 " to " + frames.back().name + " (" + std::to_string(tick.done()) +
                 " rendered now)");
    join_frames(request, frames, frames_directory);
  }
  return 0;
}

}  // namespace adapter
