#pragma once
// The frames of an animation joined into one film beside them by ffmpeg: CHESS.TGA's frames
// give CHESS.MP4 (the extension in the case of the output name's), H.264 in yuv420p at 24
// frames a second, or LMD_FILM_RATE's (1 to 240). LMD_FILM=off makes none. The film is made in
// the adapter's private directory and written whole or not at all.
#include <string>
#include <vector>

#include "adapter/status_filter.h"

namespace adapter {

struct FilmRequest {
  std::string ffmpeg;               // a path; empty when ffmpeg is not on the PATH
  std::string setting;              // LMD_FILM
  std::string rate;                 // LMD_FILM_RATE
  std::string output;               // the shell's output name (CHESS.TGA)
  std::string extension;            // POV-Ray's of the frames (".tga")
  std::vector<std::string> frames;  // their names, in order
  std::string directory;            // the adapter's private one
  StatusOutput output_kind = StatusOutput::passthrough;
};

// The film's name for `output`.
std::string film_name(const std::string& output);

// Frames a second from LMD_FILM_RATE, 24 when it is unset; 0 for a value out of bounds.
int film_rate(const std::string& rate);

// Makes the film and says so in one line; a film that cannot be made is said in one line and
// fails nothing of the render. Nothing without ffmpeg or with LMD_FILM=off.
void make_film(const FilmRequest& request);

}  // namespace adapter
