#include "pc/host/sdl/sdl_audio.h"

#include <SDL.h>
#include <unistd.h>

#include "pc/host/host_leak_scope.h"

namespace pc {

namespace {

constexpr int WANTED_RATE = 44100;
constexpr Uint16 BUFFER_SAMPLES = 512;  // about 12 ms: a short beep still starts on time

// Starts SDL audio. Without a sound card only a sound server can play (pipewire or
// pulseaudio, reached through a socket); the other drivers would print their complaints
// to standard error, or (disk, dummy) play into nothing. SDL_AUDIODRIVER keeps the
// user's choice.
bool start_audio() {
  if (SDL_getenv("SDL_AUDIODRIVER") || access("/dev/snd", F_OK) == 0)
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  for (const char* server : {"pipewire", "pulseaudio"}) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, server);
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
