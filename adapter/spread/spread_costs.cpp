/*
 * Keeps what earlier renders cost in the cost cache and reads it back to judge and plan the next
 * one. Each record is found by a hash of the text that identifies it, so the functions that save
 * and the functions that look up must build that text through the same key functions. Saving goes
 * one way throughout: check that the measurement is whole, derive the figures, load the records,
 * put the new ones in and write them back. A measurement that fails its checks leaves the cache as
 * it was.
 */
#include "adapter/spread/spread_costs.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "adapter/povray_switch.h"
#include "adapter/render_fingerprint.h"
#include "adapter/spread/profile_plan.h"
#include "adapter/spread/strip_plan.h"
#include "pc/files/host_file.h"

namespace adapter {

namespace {

// Antialiasing (+a, +am, -a), its depth (+r3) and the quality (+q): what a pixel costs.
bool changes_pixel_cost(const PovraySwitch& parsed) {
  const char letter = parsed.letter();
  if (letter == 'a' || letter == 'q') return true;
  // Only an r followed directly by a digit counts: +r3 changes the key, +rfi does not.
  return letter == 'r' && !parsed.value.empty() && parsed.value[0] >= '0' && parsed.value[0] <= '9';
}

// Entries of the same login and port are one machine, whatever their slots: "8/a,4/a" gives 1. An
// empty list gives 1 too.
int different_hosts(const std::vector<RenderHost>& hosts) {
  std::set<std::pair<std::string, int>> seen;
  for (const RenderHost& host : hosts) seen.insert({host.login, host.port});
  return std::max<int>(1, static_cast<int>(seen.size()));
}

}  // namespace

// The last input switch wins, and the switches that change a pixel's cost are kept in the order
// given, so the same ones in another order make another key. Picture size and threads stay out of
// it, as the record carries them itself. Empty when no scene is named, which callers take as
// nothing to record.
std::string scene_cost_key(const std::vector<std::string>& arguments,
                           const std::string& directory) {
  std::string scene, switches;
  for (const std::string& word : arguments) {
    const PovraySwitch parsed = parse_switch(word);
    if (!parsed.is_switch()) continue;
    if (parsed.letter() == 'i' && !parsed.value.empty())
      scene = parsed.value;
    else if (changes_pixel_cost(parsed))
      switches += " " + word;
  }
  if (scene.empty()) return {};
  namespace fs = std::filesystem;
  // Normalised as text only: "./a.pov" and "a.pov" share a key, while a symbolic link and its
  // target do not.
  const fs::path path = (fs::path(directory) / scene).lexically_normal();
  return stable_hash(path.string() + "\n" + switches);
}

// The order of the hosts and the slots as written both count: "a" (slots 0) and "1/a" have
// different keys though each runs one job.
std::string hosts_cost_key(const std::vector<RenderHost>& hosts) {
  std::string text;
  for (const RenderHost& host : hosts)
    text += std::to_string(host.slots) + "/" + host.login + ":" + std::to_string(host.port) + ",";
  return stable_hash(text);
}

std::string profile_key(const std::vector<std::string>& arguments, const std::string& directory,
                        const std::vector<std::string>& files, int width, int height) {
  const std::string scene = scene_cost_key(arguments, directory);
  if (scene.empty() || width <= 0 || height <= 0) return {};
  // Only the shape of the picture enters the key: 1920x1080 and 1280x720 both become 16:9 and
  // share a profile. The check above keeps the divisor from being zero.
  const int divisor = std::gcd(width, height);
  std::string text =
      scene + " " + std::to_string(width / divisor) + ":" + std::to_string(height / divisor) + "\n";
  for (const std::string& file : files) {
    std::string bytes, ignored;
    // A file that cannot be read still leaves its name in the key, so the key changes once it can
    // be read.
    if (!pc::read_host_file((std::filesystem::path(directory) / file).string(), bytes, ignored))
      bytes = "unread";
    text += stable_hash(file + "\n" + bytes) + "\n";
  }
  return stable_hash(text);
}

std::string host_speed_key(const RenderHost& host) {
  return stable_hash("speed " + std::to_string(host.slots) + "/" + host.login + ":" +
                     std::to_string(host.port));
}

SpreadHistory spread_history(const std::string& profile_key, const std::vector<RenderHost>& hosts) {
  const CostRecords records = load_cost_records(cost_cache_path());
  SpreadHistory history;
  if (const RowProfile* profile = find_profile(records, profile_key)) history.profile = *profile;
  for (const RenderHost& host : hosts) {
    const HostSpeed* speed = find_speed(records, host_speed_key(host));
    // One entry for each host, in the order of the list; 0 means no speed is on record, not a
    // measured one.
    history.speeds.push_back(speed ? speed->speed : 0);
  }
  return history;
}

void record_strip_costs(const std::string& profile_key, const std::vector<RenderHost>& hosts,
                        int height, const std::vector<StripMeasure>& strips,
                        const std::optional<RowProfile>& earlier) {
  if (profile_key.empty() || strips.empty()) return;
  std::vector<Strip> rows;
  std::vector<double> work;
  for (const StripMeasure& strip : strips) {
    // One bad strip drops the whole measurement, since a profile needs every row covered. The host
    // check also guards the indexing by host further down.
    if (strip.rays <= 0 || strip.host >= hosts.size()) return;
    rows.push_back(strip.strip);
    work.push_back(double(strip.rays));
  }
  RowProfile profile{profile_key, {}};
  if (!measured_profile(height, rows, work, earlier ? &earlier->bands : nullptr, profile.bands))
    return;
  // Rays a second of each host, against the mean of the hosts that traced.
  std::vector<double> rays(hosts.size(), 0), seconds(hosts.size(), 0);
  for (const StripMeasure& strip : strips) {
    rays[strip.host] += double(strip.rays);
    // Times of strips that ran at once on a host are added up, so the rate is that of one job
    // slot, not of the whole host.
    seconds[strip.host] += strip.trace;
  }
  std::vector<std::pair<size_t, double>> rates;
  double sum = 0;
  for (size_t i = 0; i < hosts.size(); ++i)
    if (seconds[i] > 0) {
      // Rates of 300 and 100 rays a second have the mean 200 and are saved as 1.5 and 0.5. A host
      // without trace time is left out of the mean, and its earlier record is not touched.
      rates.push_back({i, rays[i] / seconds[i]});
      sum += rates.back().second;
    }
  const std::string path = cost_cache_path();
  CostRecords records = load_cost_records(path);
  remember(records, std::move(profile));
  for (const auto& [host, rate] : rates)
    remember(records, HostSpeed{host_speed_key(hosts[host]), rate * double(rates.size()) / sum});
  save_cost_records(path, records);
}

int render_threads(const std::vector<std::string>& arguments) {
  int threads = 0;
  for (const std::string& word : arguments) {
    const PovraySwitch parsed = parse_switch(word);
    if (!parsed.names("wt") || parsed.value.size() < 2) continue;
    // The value still begins with the t of "wt", hence the least length of two.
    const std::string_view count = std::string_view(parsed.value).substr(1);
    int value = 0;
    auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
    // The whole text must be a positive number, so "+wt4x" is passed over; the last valid switch
    // wins.
    if (error == std::errc{} && end == count.data() + count.size() && value > 0) threads = value;
  }
  // POV-Ray starts one thread a processor of the machine, but only the processors this
  // process may run on work at once.
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  cpu_set_t allowed;
  // The limit holds for a number given by switch too: +wt16 with 4 processors allowed counts as 4.
  // If the call fails, the number stands.
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    threads = std::min(threads, std::max(1, CPU_COUNT(&allowed)));
  return threads;
}

SpreadCase spread_case(const std::vector<std::string>& arguments, const std::string& directory,
                       int width, int height, const std::vector<RenderHost>& hosts, bool profiled) {
  SpreadCase render;
  render.width = width;
  render.height = height;
  render.threads = render_threads(arguments);
  render.slots = std::max(1, total_slots(hosts));
  // With a profile each slot gets one strip, but never more strips than rows: 8 slots and 5 rows
  // make 5.
  render.strips =
      profiled ? std::min(render.slots, std::max(1, height))
               : std::max<int>(1, static_cast<int>(plan_strips(height, render.slots).size()));
  render.hosts = different_hosts(hosts);
  const CostRecords records = load_cost_records(cost_cache_path());
  if (const SceneCost* scene = find_scene(records, scene_cost_key(arguments, directory)))
    render.scene = *scene;
  if (const HostsCost* list = find_hosts(records, hosts_cost_key(hosts))) render.list = *list;
  return render;
}

void record_render_here(const std::vector<std::string>& arguments, const std::string& directory,
                        double wall_seconds, const PovrayTimes& times) {
  const std::string key = scene_cost_key(arguments, directory);
  // The times are sums over the run, so only a run of exactly one render is taken as it is.
  if (key.empty() || times.renders != 1 || times.pixels <= 0) return;
  SceneCost scene{key, times.pixels, render_threads(arguments)};
  // Photons count as parsing: both are work that each strip of a spread render repeats.
  scene.parse = times.parse + times.photons;
  scene.radiosity = times.radiosity;
  scene.trace = times.trace;
  // What the phases leave of the wall time: POV-Ray's start and the picture's writing.
  scene.start = std::max(0.0, wall_seconds - scene.parse - scene.radiosity - scene.trace);
  const std::string path = cost_cache_path();
  CostRecords records = load_cost_records(path);
  remember(records, std::move(scene));
  save_cost_records(path, records);
}

// Phases are averaged over the frames, the start over the runs: 10 frames in 2 runs with 60 s of
// wall time and 50 s of phases give a start of 5 s.
void record_frames_here(const std::vector<std::string>& arguments, const std::string& directory,
                        double wall_seconds, const PovrayTimes& times, int runs) {
  const std::string key = scene_cost_key(arguments, directory);
  if (key.empty() || times.renders < 1 || runs < 1 || times.pixels <= 0) return;
  const double frames = times.renders;
  SceneCost scene{key, static_cast<long>(times.pixels / times.renders), render_threads(arguments)};
  scene.parse = (times.parse + times.photons) / frames;
  scene.radiosity = times.radiosity / frames;
  scene.trace = times.trace / frames;
  // POV-Ray starts once a run.
  scene.start = std::max(
      0.0, (wall_seconds - times.parse - times.photons - times.radiosity - times.trace) / runs);
  const std::string path = cost_cache_path();
  CostRecords records = load_cost_records(path);
  remember(records, std::move(scene));
  save_cost_records(path, records);
}

void record_spread_render(const std::vector<std::string>& arguments, const std::string& directory,
                          const std::vector<RenderHost>& hosts, size_t strips, double wall_seconds,
                          const PovrayTimes& times) {
  const std::string key = scene_cost_key(arguments, directory);
  // Unless every strip reported its times, the sums would not match the wall time.
  if (key.empty() || strips == 0 || times.renders != static_cast<int>(strips) ||
      times.radiosity > 0 || times.pixels <= 0)
    return;
  const double slots = std::max(1, total_slots(hosts));
  const double per_slot = double(strips) / slots;
  const double parse = (times.parse + times.photons) / double(strips);
  // Each slot rendered its share of the strips, one after another, and its share of the
  // trace; what is left of the wall time is what spreading added, a strip at a time.
  const double strip = std::max(0.0, (wall_seconds - times.trace / slots) / per_slot - parse);
  const std::string path = cost_cache_path();
  CostRecords records = load_cost_records(path);
  remember(records, HostsCost{hosts_cost_key(hosts), strip});
  // Strips on one host at once share its cores, so their traces took that much longer.
  if (!find_scene(records, key)) {
    SceneCost scene{key, times.pixels, render_threads(arguments)};
    scene.parse = parse;
    // With 8 slots on 2 hosts, four strips share a machine, so the summed trace is divided by
    // four. This is an estimate, made only when the scene has no record yet.
    scene.trace = times.trace * different_hosts(hosts) / slots;
    remember(records, std::move(scene));
  }
  save_cost_records(path, records);
}

}  // namespace adapter
