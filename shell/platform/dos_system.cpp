/*
 * Carries out DOS-style runtime calls on the one emulated machine that pc::machine() returns.
 * Vector, exit and option-file calls pass straight to it, while the far heap takes real memory
 * from malloc and counts it against the machine's far_heap_free. The last-render calls work on the
 * session file named in the machine's configuration and do nothing when none is named.
 */
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "last_render/session_record.h"
#include "pc/machine.h"
#include "shell/platform/dos.h"

namespace lmd {

unsigned char _osmajor = 5;

InterruptHandler getvect(int intno) { return pc::machine().vectors().get(intno); }

void setvect(int intno, InterruptHandler handler) { pc::machine().set_vector(intno, handler); }

namespace {

// Each block remembers its size so that farfree can give it back to the heap's budget.
struct alignas(std::max_align_t) BlockHeader {
  unsigned long size;
};

}  // namespace

void* farmalloc(unsigned long nbytes) {
  pc::Machine& m = pc::machine();
  if (nbytes > m.far_heap_free) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + nbytes));
  if (!header) return nullptr;
  header->size = nbytes;
  // UINT64_MAX means no budget, so it is never counted down. Otherwise only the requested bytes
  // are charged, not the header: with 1000 free, a 400-byte block leaves 600 and farfree restores
  // 1000.
  if (m.far_heap_free != UINT64_MAX) m.far_heap_free -= nbytes;
  return header + 1;
}

void farfree(void* block) {
  if (!block) return;
  // The block must come from farmalloc, since its size is read from the header just before it.
  auto* header = static_cast<BlockHeader*>(block) - 1;
  pc::Machine& m = pc::machine();
  if (m.far_heap_free != UINT64_MAX) m.far_heap_free += header->size;
  std::free(header);
}

namespace {

// A bounded copy with its zero; nothing when there is no room at all.
void copy_cut(char* buffer, int size, const std::string& text) {
  // Size 0 must stop here: size - 1 would turn into a huge size_t below.
  if (!buffer || size <= 0) return;
  // With size 5, "Tandor" is cut to "Tand" plus the zero.
  const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace

int last_render_failed(char* scene, int scene_size, char* reason, int reason_size) {
  const std::string& session_file = pc::machine().config().session_file;
  if (session_file.empty()) return 0;
  const std::optional<last_render::RenderRecord> record =
      last_render::read_render_record(session_file);
  // Both buffers stay untouched when 0 is returned.
  if (!record || record->end != last_render::RenderEnd::failed) return 0;
  copy_cut(scene, scene_size, record->scene);
  copy_cut(reason, reason_size, record->reason);
  return 1;
}

void clear_last_render() {
  const std::string& session_file = pc::machine().config().session_file;
  std::string error;
  // A failed write is only reported on stderr; the caller is not told.
  if (!session_file.empty() && !last_render::write_render_record(session_file, std::nullopt, error))
    std::fprintf(stderr, "%s: %s: %s\n", pc::program_name(), pc::SESSION_VARIABLE, error.c_str());
}

void exit(int status) { pc::machine().exit_process(status); }

void exit_after_failure(int status) { pc::machine().exit_after_failure(status); }

void note_option_file(const char* path, int preview) {
  pc::Machine& m = pc::machine();
  if (!m.in_batch_session() || !path) return;
  // A path that yields no host path is silently not noted.
  std::optional<std::string> host = m.drives().host_path(path, pc::PathUse::File);
  if (host) m.note_option_file(*host, preview ? pc::OptionRound::preview : pc::OptionRound::render);
}

}  // namespace lmd
