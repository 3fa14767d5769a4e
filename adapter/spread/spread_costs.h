#pragma once
// The costs of renders, measured as they end and kept in the user's cache (cost_cache.h),
// and what they say of a render about to start (spread_worth.h). The scene's record comes
// from a render here, or from a spread render when there is none yet; the host list's from
// spread renders. A render that was continued, stopped or failed, or a spread render with a
// radiosity pass or strips rendered again, says nothing reliable and is not recorded.
#include <optional>
#include <string>
#include <vector>

#include "adapter/povray_times.h"
#include "adapter/spread/render_hosts.h"
#include "adapter/spread/spread_worth.h"
#include "adapter/spread/strip_plan.h"

namespace adapter {

// The key of a scene's record: its absolute path (named by the last +i of POV-Ray's
// `arguments`, relative to `directory`) and the switches that change what a pixel costs
// (antialiasing, quality). Empty when no scene is named.
std::string scene_cost_key(const std::vector<std::string>& arguments, const std::string& directory);

// The key of a host list's record: its hosts, ports and job slots.
std::string hosts_cost_key(const std::vector<RenderHost>& hosts);

// POV-Ray's threads for `arguments` that run at once: their +WTn, else one a processor,
// at most as many as the processors this process may use.
int render_threads(const std::vector<std::string>& arguments);

// The case of a render of width x height over `hosts`, with what the cache knows of it;
// `profiled`: the scene has a row-cost profile, so the render is one strip a job slot.
SpreadCase spread_case(const std::vector<std::string>& arguments, const std::string& directory,
                       int width, int height, const std::vector<RenderHost>& hosts,
                       bool profiled = false);

// After a render here that ended well and was not continued: `wall_seconds` on a monotonic
// clock, and what POV-Ray's statistics said.
void record_render_here(const std::vector<std::string>& arguments, const std::string& directory,
                        double wall_seconds, const PovrayTimes& times);

// After every frame of an animation was rendered here, in `runs` runs of POV-Ray: what one
// frame cost, as a render here of one picture would be recorded.
void record_frames_here(const std::vector<std::string>& arguments, const std::string& directory,
                        double wall_seconds, const PovrayTimes& times, int runs);

// The key of a scene's row-cost profile: its cost key, the picture's shape (width to height)
// and the bytes of its files (`files`, the scene first, relative to `directory`), so that a
// changed scene or include has a profile of its own. Empty when no scene is named.
std::string profile_key(const std::vector<std::string>& arguments, const std::string& directory,
                        const std::vector<std::string>& files, int width, int height);

// The key of a host's speed: its entry.
std::string host_speed_key(const RenderHost& host);

// What earlier spread renders say of this one: the scene's profile, if any, and each host's
// speed (0 where none was measured).
struct SpreadHistory {
  std::optional<RowProfile> profile;
  std::vector<double> speeds;  // one a host
};
SpreadHistory spread_history(const std::string& profile_key, const std::vector<RenderHost>& hosts);

// What each strip of a spread render took, the host that rendered it among them.
struct StripMeasure {
  Strip strip;
  size_t host = 0;
  double trace = 0;  // seconds, from its statistics
  long rays = 0;
};

// After a spread render that wrote its picture, from its strips: the scene's profile (the
// earlier one refined within each strip) and the speeds of the hosts that traced strips,
// against the mean of them.
void record_strip_costs(const std::string& profile_key, const std::vector<RenderHost>& hosts,
                        int height, const std::vector<StripMeasure>& strips,
                        const std::optional<RowProfile>& earlier);

// After a spread render that wrote its picture, in `strips` strips.
void record_spread_render(const std::vector<std::string>& arguments, const std::string& directory,
                          const std::vector<RenderHost>& hosts, size_t strips, double wall_seconds,
                          const PovrayTimes& times);

}  // namespace adapter
