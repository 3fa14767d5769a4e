// The floor of a start to the first frame: a bare SDL2 program that opens the window lmd
// opens (LUMIDESK, 1280x960 at scale 2 or 640x480 at scale 1, resizable, the window's own
// framebuffer), presents one black frame, reports it as lmd does and ends.
// bench/first_frame.sh runs it beside lmd.
#include <SDL.h>

#include <cstdlib>

#include "pc/host/first_frame_trace.h"

int main(int, char**) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  const char* scale_text = std::getenv("LMD_SCALE");
  int scale = scale_text && std::atoi(scale_text) == 1 ? 1 : 2;
  SDL_Window* window = SDL_CreateWindow("LUMIDESK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return 1;
  pc::FirstFrameTrace trace;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  trace.presented();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
