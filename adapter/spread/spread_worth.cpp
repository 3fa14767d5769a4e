/*
 * Decides between rendering here and spreading, with an empty reason meaning spread. The setting
 * is looked at first, and always or never ends the matter. Otherwise a recorded scene is judged by
 * scaling its costs to this render and comparing the two estimates, and a scene without a record
 * by its pixel count alone.
 */
#include "adapter/spread/spread_worth.h"

#include <charconv>

#include "pc/files/printable.h"

namespace adapter {

namespace {

std::string seconds_text(double seconds) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
  return (error == std::errc{} ? std::string(text, end) : "?") + " s";
}

std::string size_text(const SpreadCase& render) {
  return std::to_string(render.width) + "x" + std::to_string(render.height);
}

}  // namespace

SpreadEstimate estimate_spread(const SpreadCase& render) {
  // The caller must have checked that there is a record and that its pixels are above 0, since
  // they are divided by.
  const SceneCost& scene = *render.scene;
  // The trace and the radiosity pretrace grow with the pixels and divide among the threads.
  const double scale = double(render.width) * double(render.height) / double(scene.pixels) *
                       double(scene.threads) / double(render.threads);
  // A record of 640x480 on 4 threads scales to 1280x960 on 8 threads by 4 * 4 / 8 = 2.
  const double trace = scene.trace * scale;
  const double radiosity = scene.radiosity * scale;
  SpreadEstimate estimate;
  estimate.here = scene.start + scene.parse + radiosity + trace;
  // For example, 8 strips on 4 slots with a parse of 1 s and 0.8 s a strip come to 2 * 1.8 = 3.6 s
  // before the trace.
  const double strip = render.list ? render.list->strip : UNMEASURED_STRIP_SECONDS;
  // Each job slot renders its share of the strips one after another.
  estimate.spread = double(render.strips) / double(render.slots) * (scene.parse + strip) +
                    trace / double(render.hosts);
  if (scene.radiosity > 0) estimate.spread += estimate.here;
  return estimate;
}

std::string reason_not_to_spread(const SpreadCase& render, std::string_view setting,
                                 std::string& note) {
  if (setting == "always") return {};
  if (setting == "never") return "LMD_SPREAD=never renders every picture here";
  if (!setting.empty() && setting != "auto")
    note =
        "LMD_SPREAD is '" + pc::printable(setting) + "', not always, never or auto: taken as auto";
  if (render.scene && render.scene->pixels > 0) {
    const SpreadEstimate estimate = estimate_spread(render);
    // At 10 s here, a spread render has to come in at about 9 s or less.
    if (estimate.spread <= estimate.here * (1 - SPREAD_LEAST_GAIN)) return {};
    return size_text(render) + " would take about " + seconds_text(estimate.spread) +
           " spread against " + seconds_text(estimate.here) +
           " here, from the costs of earlier renders (LMD_SPREAD=always spreads it)";
  }
  // A picture of exactly 640x480 is spread.
  if (long(render.width) * long(render.height) >= SPREAD_LEAST_PIXELS) return {};
  return size_text(render) +
         " renders faster here than spread (below 640x480 POV-Ray's start and parse on every "
         "host cost more than the trace they share; LMD_SPREAD=always spreads it)";
}

}  // namespace adapter
