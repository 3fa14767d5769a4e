#pragma once
// How the last render ended, as the POV-Ray adapter records it for the shell's next start,
// in lines of the batch runner's DOS session (pc/dos/dos_session.h keeps them as they
// stand), each at most once:
//
//   render-end=failed         ok, failed or interrupted (Ctrl-C)
//   render-code=1             the adapter's exit code
//   render-scene=BAD.POV      the scene the option file named
//   render-reason=File 'BAD.POV' line 1: Parse Error: Cannot open include file x.inc.
//
// A render-end line makes the record; the others belong to it. A scene or reason is any
// text up to its line's end; a longer one than RENDER_TEXT_MAX is cut there. Lines that do
// not make one record make none.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace last_render {

inline constexpr size_t RENDER_TEXT_MAX = 255;

enum class RenderEnd { ok, failed, interrupted };

struct RenderRecord {
  RenderEnd end = RenderEnd::ok;
  uint32_t code = 0;
  std::string scene;
  std::string reason;
  bool operator==(const RenderRecord&) const = default;
};

// The record among a session's lines; false with `error` for render lines that make none
// (`record` then none as well).
bool parse_render_record(const std::vector<std::string>& lines, std::optional<RenderRecord>& record,
                         std::string& error);
// The record's lines in place of the render lines among `lines` (none: they go).
void put_render_record(std::vector<std::string>& lines, const std::optional<RenderRecord>& record);

}  // namespace last_render
