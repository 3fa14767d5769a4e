/*
 * Joins the finished frames of an animation into one MP4 through ffmpeg. make_film settles the
 * film's name and rate, links the frames into the request's directory as a numbered run, has
 * ffmpeg encode them there, and only then puts the result under the final name, so a failed encode
 * leaves an earlier film as it was. It returns nothing: each failure after the opening checks is
 * said and ends it.
 */
#include "adapter/animation/film.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "adapter/adapter_messages.h"
#include "adapter/child_run.h"
#include "pc/files/host_file.h"
#include "pc/files/host_file_writer.h"

namespace adapter {

namespace {

constexpr int DEFAULT_RATE = 24;
constexpr int MOST_RATE = 240;

bool has_lower_letter(const std::string& text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

}  // namespace

// A name without a slash gives npos + 1, which wraps to 0, so the name starts at the beginning. A
// dot in a directory is no extension: out.d/CHESS gives out.d/CHESS.MP4.
std::string film_name(const std::string& output) {
  const size_t name_at = output.find_last_of('/') + 1;
  size_t dot = output.rfind('.');
  if (dot == std::string::npos || dot < name_at) dot = output.size();
  const std::string extension = output.substr(dot);
  return output.substr(0, dot) +
         (has_lower_letter(extension.empty() ? output.substr(name_at) : extension) ? ".mp4"
                                                                                   : ".MP4");
}

int film_rate(const std::string& rate) {
  if (rate.empty()) return DEFAULT_RATE;
  int value = 0;
  auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), value);
  // The whole text must be the number: 23.976 and 24fps stop early and give 0, as does a value too
  // large for int.
  if (error != std::errc{} || end != rate.data() + rate.size() || value < 1 || value > MOST_RATE)
    return 0;
  return value;
}

void make_film(const FilmRequest& request) {
  if (request.ffmpeg.empty() || request.setting == "off" || request.frames.size() < 2) return;
  const std::string film = film_name(request.output);
  const int rate = film_rate(request.rate);
  if (rate == 0) {
    say("LMD_FILM_RATE '" + request.rate + "' is no number of frames a second from 1 to " +
        std::to_string(MOST_RATE) + "; no film is made");
    return;
  }
  // ffmpeg reads a numbered run of pictures: links numbered from 1 to the frames.
  for (size_t i = 0; i < request.frames.size(); ++i) {
    // Numbered by place in the list, not by frame number, so frames 1, 3 and 5 become 000001 to
    // 000003 without a gap. The six digits must match the %06d given to ffmpeg below.
    char name[32];
    std::snprintf(name, sizeof name, "/film%06zu", i + 1);
    // A relative link target would be looked up from the link's own directory, so the frame's path
    // is made absolute first.
    char* absolute = realpath(request.frames[i].c_str(), nullptr);
    const bool linked =
        absolute && symlink(absolute, (request.directory + name + request.extension).c_str()) == 0;
    std::free(absolute);
    if (!linked) {
      say("cannot make the film " + film + ": " + std::strerror(errno));
      return;
    }
  }
  const std::string made = request.directory + "/film.mp4";
  // yuv420p takes even sizes only: an odd row or column is padded.
  ChildCommand command{
      request.ffmpeg,
      {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-framerate", std::to_string(rate),
       "-i", request.directory + "/film%06d" + request.extension, "-c:v", "libx264", "-pix_fmt",
       "yuv420p", "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-r", std::to_string(rate), made},
      "ffmpeg",
      ""};
  StatusFilter filter(request.output_kind, terminal_width(STDERR_FILENO));
  const int code = run_with_status(command, filter);
  std::string bytes, error;
  if (code != 0 || !pc::read_host_file(made, bytes, error)) {
    say("ffmpeg could not make the film " + film + " (exit code " + std::to_string(code) + ")");
    return;
  }
  const int failure = pc::replace_host_file(
      film, bytes, {pc::HostFileSync::Synced, pc::ReadOnlyFile::Kept, pc::SameBytes::Written});
  if (failure != 0) {
    say("cannot write the film " + film + ": " + std::strerror(failure));
    return;
  }
  say("the film of the " + std::to_string(request.frames.size()) + " frames is " + film + " (" +
      std::to_string(rate) + " frames a second; LMD_FILM=off makes none)");
}

}  // namespace adapter
