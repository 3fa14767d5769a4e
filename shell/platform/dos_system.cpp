#include <cstddef>
#include <cstdlib>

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
  if (m.far_heap_free != UINT64_MAX) m.far_heap_free -= nbytes;
  return header + 1;
}

void farfree(void* block) {
  if (!block) return;
  auto* header = static_cast<BlockHeader*>(block) - 1;
  pc::Machine& m = pc::machine();
  if (m.far_heap_free != UINT64_MAX) m.far_heap_free += header->size;
  std::free(header);
}

void exit(int status) { pc::machine().exit_process(status); }

}  // namespace lmd
