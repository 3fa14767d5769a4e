/*
 * Carries out the DOS calls for drives, directories, searches, files and critical errors on the
 * machine's one DosDrives object. Paths are turned into host paths there before a file is opened
 * or replaced. A failure comes back as -1 or null, mostly with errno translated from the drives'
 * last error. A search goes on through a handle that findfirst leaves in the caller's ffblk and
 * findnext reads back.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>

#include "pc/files/host_file.h"
#include "pc/files/host_file_writer.h"
#include "pc/machine.h"
#include "shell/platform/dos.h"

namespace lmd {

// The handler passes to and from pc::CriticalErrors without a cast, so both names must mean one
// type.
static_assert(std::is_same_v<CriticalErrorHandler, pc::ProgramCriticalHandler>);

namespace {

pc::DosDrives& drives() { return pc::machine().drives(); }

int errno_for(pc::DosError error) {
  switch (error) {
    case pc::DosError::AccessDenied:
      return EACCES;
    case pc::DosError::InvalidDrive:
      return ENODEV;
    case pc::DosError::FailOnCriticalError:
      return EIO;
    default:
      return ENOENT;
  }
}

// Call it straight after the drive call that failed, since it reads the last error kept there.
// Functions that return a pointer use it for errno alone.
int failed() {
  errno = errno_for(drives().last_error());
  return -1;
}

// The text with its NUL fits, or the buffer stays as it was.
char* copy_bounded(const std::string& text, char* buffer, int buflen) {
  // The >= keeps a byte for the NUL: with buflen 80, 79 characters fit and 80 do not.
  if (!buffer || buflen <= 0 || text.size() >= static_cast<size_t>(buflen)) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return buffer;
}

// The search record holds a marker and the handle of the machine's search slot.
constexpr char SEARCH_MARK[4] = {'L', 'M', 'D', 'S'};
// Mark and handle take 4 + 4 of the 21 reserved bytes.
static_assert(sizeof(ffblk::ff_reserved) >= sizeof SEARCH_MARK + sizeof(uint32_t));

void store_handle(ffblk* block, uint32_t handle) {
  std::memset(block->ff_reserved, 0, sizeof block->ff_reserved);
  std::memcpy(block->ff_reserved, SEARCH_MARK, sizeof SEARCH_MARK);
  std::memcpy(block->ff_reserved + sizeof SEARCH_MARK, &handle, sizeof handle);
}

// A block without the mark yields 0, the value findfirst stores before it searches, so stray bytes
// are not taken for a handle.
uint32_t stored_handle(const ffblk* block) {
  uint32_t handle = 0;
  if (std::memcmp(block->ff_reserved, SEARCH_MARK, sizeof SEARCH_MARK) == 0)
    std::memcpy(&handle, block->ff_reserved + sizeof SEARCH_MARK, sizeof handle);
  return handle;
}

// Only the attribute arrives with a value; time, date and size get just the place, from which they
// are looked up later. ff_reserved is left alone, so the handle survives each findnext.
void fill(ffblk* block, const pc::FoundAnswer& found) {
  block->ff_attrib = {found.place, found.attrib};
  block->ff_ftime = {found.place};
  block->ff_fdate = {found.place};
  block->ff_fsize = {found.place};
  size_t length = std::min(found.name.size(), sizeof block->ff_name - 1);
  std::memcpy(block->ff_name, found.name.data(), length);
  block->ff_name[length] = '\0';
}

pc::CriticalAnswer answer_from(int value) {
  // Checked before the cast: 3 passes through, while -1 or 4 becomes Fail.
  if (value < 0 || value > 3) return pc::CriticalAnswer::Fail;
  return static_cast<pc::CriticalAnswer>(value);
}

// harderr's code on vector 24h: the program's handler gets DOS's registers. Its answer is
// the first hardresume or hardretn it calls, else the value it returns.
void harderr_interrupt() {
  pc::CriticalErrors& errors = drives().critical_errors();
  CriticalErrorHandler handler = errors.program_handler();
  if (!handler) {
    errors.answer(pc::CriticalAnswer::Fail);
    return;
  }
  const pc::CriticalErrorFrame& frame = errors.frame();
  int returned = handler(frame.di, frame.ax, frame.bp, frame.si);
  errors.answer(answer_from(returned));
}

}  // namespace

int getdisk() { return drives().current_drive(); }

int setdisk(int drive) { return drives().select_drive(drive); }

int chdir(const char* path) {
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  return drives().change_directory(path) ? 0 : failed();
}

char* getcwd(char* buffer, int buflen) { return _getdcwd(0, buffer, buflen); }

char* _getdcwd(int drive, char* buffer, int buflen) {
  pc::DosDrives& all = drives();
  // DRIVE_COUNT itself is valid because drives count from 1 here: 3 means C:, index 2 below, and 0
  // the current drive.
  if (drive < 0 || drive > pc::DRIVE_COUNT) {
    errno = ENODEV;
    return nullptr;
  }
  std::optional<std::string> text =
      all.current_directory(drive == 0 ? all.current_drive() : drive - 1);
  if (!text) {
    failed();
    return nullptr;
  }
  return copy_bounded(*text, buffer, buflen);
}

int findfirst(const char* pathname, ffblk* block, int attrib) {
  if (!block) return -1;
  // Cleared before anything can fail, so a reused block cannot carry on its earlier search after a
  // failed findfirst.
  store_handle(block, 0);
  if (!pathname) {
    errno = ENOENT;
    return -1;
  }
  pc::FoundAnswer found;
  if (!drives().find_first(pathname, static_cast<uint8_t>(attrib), sizeof block->ff_name - 1,
                           found))
    return failed();
  store_handle(block, found.place.search);
  fill(block, found);
  return 0;
}

pc::FoundDetails found_details(const pc::FoundPlace& place) {
  return drives().found_details(place);
}

int findnext(ffblk* block) {
  if (!block) return -1;
  pc::FoundAnswer found;
  if (!drives().find_next(stored_handle(block), found)) return failed();
  fill(block, found);
  return 0;
}

OneListing::OneListing() { drives().keep_listings(true); }

OneListing::~OneListing() { drives().keep_listings(false); }

std::FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode || !mode[0] || !std::strchr("rwa", mode[0])) {
    errno = EINVAL;
    return nullptr;
  }
  // Modes w and a may name a file that does not exist yet; r, and r+ too, need one that does.
  pc::PathUse use = mode[0] == 'r' ? pc::PathUse::File : pc::PathUse::NewOrFile;
  std::optional<std::string> host = drives().host_path(path, use);
  if (!host) {
    failed();
    return nullptr;
  }
  if (mode[0] == 'r' && !std::strchr(mode, '+')) {
    int fd = pc::open_regular_file(host->c_str());
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    // fdopen does not close the descriptor when it fails.
    if (fd >= 0 && !file) ::close(fd);
    return file;
  }
  // Host files have no text mode: 't' means nothing here.
  std::string host_mode;
  // For example, "wt" becomes "w" and "r+t" becomes "r+".
  for (const char* c = mode; *c; ++c)
    if (*c != 't') host_mode += *c;
  return std::fopen(host->c_str(), host_mode.c_str());
}

int write_whole_file(const char* path, std::string_view bytes) {
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  std::optional<std::string> host = drives().host_path(path, pc::PathUse::NewOrFile);
  if (!host) return failed();
  // The result is itself an errno value, so it is stored directly and not through failed().
  int error = pc::replace_host_file(*host, bytes);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

void harderr(CriticalErrorHandler handler) {
  // Stored before the vector is set, so the interrupt finds it; with a null handler,
  // harderr_interrupt answers Fail.
  drives().critical_errors().set_program_handler(handler);
  setvect(pc::vec::CRITICAL_ERROR, harderr_interrupt);
}

void hardresume(int axret) { drives().critical_errors().answer(answer_from(axret)); }

// The argument is ignored: the answer is the same for any value.
void hardretn(int) { drives().critical_errors().answer(pc::CriticalAnswer::ReturnToProgram); }

}  // namespace lmd
