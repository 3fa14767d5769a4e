#pragma once
// The DOS services under their run-time library names: drives, directories, directory
// search, files by DOS path, interrupt vectors, critical errors, memory and exit.
// DOS paths use backslashes; drives count from 0 (A:) unless a function says otherwise.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "pc/hardware/interrupt_vectors.h"
#include "shell/platform/found_fields.h"

namespace lmd {

int getdisk();
// Selects `drive` if it exists; returns the number of logical drives (LASTDRIVE).
int setdisk(int drive);
// 0 on success, -1 on failure.
int chdir(const char* path);
// "C:\DIR" of the current drive; null (buffer untouched) on failure or if it does not fit.
char* getcwd(char* buffer, int buflen);
// The same for `drive` (0 = current, 1 = A:).
char* _getdcwd(int drive, char* buffer, int buflen);

enum file_attributes {
  FA_RDONLY = 0x01,
  FA_HIDDEN = 0x02,
  FA_SYSTEM = 0x04,
  FA_LABEL = 0x08,
  FA_DIREC = 0x10,
  FA_ARCH = 0x20,
};

// Host names can be longer than DOS's 8.3; ff_name holds any host name whole. The other
// fields read as DOS's char, unsigned short and long; the read-only bit, time, date and
// size are read from the host when first read (found_fields.h).
struct ffblk {
  char ff_reserved[21];
  FoundAttribute ff_attrib;
  FoundTime ff_ftime;
  FoundDate ff_fdate;
  FoundSize ff_fsize;
  char ff_name[256];
};

// 0 while an entry is delivered, -1 when none (more) match.
int findfirst(const char* pathname, ffblk* block, int attrib);
int findnext(ffblk* block);

// Not DOS's own: while one lives, the searches and name lookups in a directory share one
// listing of it, so the calls of one scan read it once. A file another program makes
// meanwhile may show or not, as with any listing. They nest.
class OneListing {
 public:
  OneListing();
  ~OneListing();
  OneListing(const OneListing&) = delete;
  OneListing& operator=(const OneListing&) = delete;
};

// Opens a file by DOS path, relative to the current drive and directory. For reading only
// a regular file opens, and the open never waits (a FIFO is refused).
std::FILE* fopen(const char* path, const char* mode);
// Of our own: makes `bytes` the whole file at a DOS path at once. A failure leaves the old
// file whole, a link on the host is replaced and never followed, a read-only file is kept
// (pc::replace_host_file). 0, or -1 with errno set.
int write_whole_file(const char* path, std::string_view bytes);

using InterruptHandler = pc::InterruptHandler;
InterruptHandler getvect(int intno);
void setvect(int intno, InterruptHandler handler);

// The critical-error handler gets DOS's error code (low byte of DI) and AX (AL = drive).
// hardresume and hardretn return to the handler, which then returns: the first of them
// that it calls is the answer, else its return value (0 ignore, 1 retry, 2 abort, 3 fail).
using CriticalErrorHandler = int (*)(int errval, int ax, int bp, int si);
void harderr(CriticalErrorHandler handler);
// From inside the handler: give DOS its answer (3 = fail the call).
void hardresume(int axret);
// From inside the handler: return straight to the program; the call fails.
void hardretn(int retn);

// The DOS major version.
extern unsigned char _osmajor;

void* farmalloc(unsigned long nbytes);
void farfree(void* block);

// How the last render of the batch runner's session ended, as the POV-Ray adapter
// recorded it there. 1 when it failed: its scene and reason are copied into the buffers,
// cut to fit; 0, buffers untouched, when it succeeded, was interrupted, or nothing is
// recorded (no batch runner).
int last_render_failed(char* scene, int scene_size, char* reason, int reason_size);
// Forgets the record, in the session too, so that the next program does not find it.
void clear_last_render();

// Ends the program with `status` as the DOS exit code.
[[noreturn]] void exit(int status);
// Ends the program after a failure of its own: with `status`, or with 0 under the batch
// runner, whose start batch would take any other code for a render request.
[[noreturn]] void exit_after_failure(int status);
// Tells the batch runner's session that `path`, just written, is the option file for the
// raytracer to run this round, for a preview when `preview` is not 0, else for a render;
// without a batch runner nothing.
void note_option_file(const char* path, int preview);

}  // namespace lmd
