#pragma once
// How the virtual PC is built: its display, input, drives and mouse, read from the
// environment as a PC's hardware was configured outside the program.
#include <string>
#include <vector>

#include "pc/bios/timer.h"
#include "pc/dos/drive_config.h"
#include "pc/files/environment.h"
#include "pc/script/input_script.h"

namespace pc {

enum class VideoMode { Window, Headless };

struct MachineConfig {
  VideoMode video = VideoMode::Window;
  bool video_set = false;          // LMD_VIDEO was given
  int scale = 0;                   // window scale; 0 picks the largest that fits, at most 2
  std::string script_path;         // LMD_INPUT; empty: none
  std::string script_text;         // the script as read
  std::vector<ScriptStep> script;  // parsed; delivered when the program waits
  // LMD_INPUT may name several scripts separated by ';'. Then all of them are here, in
  // order, and `script` is the first; under the batch runner the machine plays the one
  // that the session's count of played scripts points at.
  std::vector<std::vector<ScriptStep>> scripts;
  // Virtual time for headless runs driven by a script (and tests), else real time.
  TimeMode time = TimeMode::Real;
  DriveConfig drives;
  bool mouse_installed = true;
  std::string session_file;  // the batch runner's DOS session state, if any
};

struct ConfigProblems {
  std::vector<std::string> warnings;  // each one line; defaults were used
  std::string fatal;                  // non-empty: the run must end with exit code 2
};

// Reads LMD_VIDEO, LMD_SCALE, LMD_INPUT, LMD_DRIVES, LMD_FLOPPIES, LMD_MOUSE, LMD_SESSION.
// LMD_DRIVES and LMD_FLOPPIES through read_drive_config.
MachineConfig read_machine_config(const Environment& env, ConfigProblems& problems);

}  // namespace pc
