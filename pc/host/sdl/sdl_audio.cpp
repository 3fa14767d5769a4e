#include "pc/host/sdl/sdl_audio.h"

#include <SDL.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "pc/host/host_leak_scope.h"

namespace pc {

namespace {

constexpr int WANTED_RATE = 44100;
constexpr Uint16 BUFFER_SAMPLES = 512;  // about 12 ms: a short beep still starts on time

struct SoundServer {
  const char* driver;   // SDL's name for it
  const char* address;  // the variable that names where it answers
  const char* runtime;  // the variable of its runtime directory, else XDG_RUNTIME_DIR
  const char* socket;   // its socket there
};

constexpr SoundServer SOUND_SERVERS[] = {
    {"pipewire", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "pipewire-0"},
    {"pulseaudio", "PULSE_SERVER", "PULSE_RUNTIME_PATH", "native"},
};

bool set(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value && *value;
}

// Whether the server may answer: its address is named, or its socket is where it makes it.
// Without one its library can only fail, and PipeWire's says so on standard error at every
// start (two lines about its client.conf).
bool may_answer(const SoundServer& server) {
  if (set(server.address)) return true;
  std::string socket;
  if (set(server.runtime)) {
    socket = SDL_getenv(server.runtime);
  } else {
    socket = set("XDG_RUNTIME_DIR") ? SDL_getenv("XDG_RUNTIME_DIR")
                                    : "/run/user/" + std::to_string(getuid());
    if (std::string_view(server.driver) == "pulseaudio") socket += "/pulse";
  }
  return access((socket + "/" + server.socket).c_str(), F_OK) == 0;
}

// Starts SDL audio. Without a sound card only a sound server can play (pipewire or
// pulseaudio, reached through a socket); the other drivers would print their complaints
// to standard error, or (disk, dummy) play into nothing. A server is tried only where it
// may answer. SDL_AUDIODRIVER keeps the user's choice.
bool start_audio() {
  if (SDL_getenv("SDL_AUDIODRIVER") || access("/dev/snd", F_OK) == 0)
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  for (const SoundServer& server : SOUND_SERVERS) {
    if (!may_answer(server)) continue;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, server.driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  }
  return false;
}

}  // namespace

SdlAudio::SdlAudio(const Speaker& speaker) : speaker_(speaker) {
  HostLeakScope host;
  if (!start_audio()) return;
  subsystem_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = WANTED_RATE;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = BUFFER_SAMPLES;
  wanted.callback = &SdlAudio::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) return;
  // The device starts paused, so the callback cannot run before the wave exists; the
  // lock makes the wave visible to the audio thread.
  SDL_LockAudioDevice(device);
  wave_.emplace(obtained.freq);
  SDL_UnlockAudioDevice(device);
  device_ = device;
}

SdlAudio::~SdlAudio() {
  HostLeakScope host;
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::follow_speaker() {
  if (device_ == 0) return;
  bool sounding = speaker_.current_hz() != 0;
  if (sounding == playing_) return;
  playing_ = sounding;
  SDL_PauseAudioDevice(device_, sounding ? 0 : 1);
}

void SdlAudio::fill(void* self, uint8_t* stream, int length) {
  auto& audio = *static_cast<SdlAudio*>(self);
  // SDL hands out buffers aligned for its sample format.
  audio.wave_->fill(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2,
                    audio.speaker_.current_hz());
}

}  // namespace pc
