#pragma once
// Replacing a host file: the option file, the start batch, a spread render's picture, the
// DOS session. The bytes go to a temporary file beside the target, which is then renamed
// over it, so a failed write (a full disk) leaves the old file whole and a symbolic link in
// the target's place is replaced, never followed. Where the directory takes no new file but
// the file itself may be written, the file is rewritten in place instead, still without
// following a link.
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

enum class HostFileSync : uint8_t {
  Synced,    // the bytes reach the disk before the rename: the user's files
  Unsynced,  // files in a private temporary directory, which a crash loses nothing of
};

enum class ReadOnlyFile : uint8_t {
  Kept,      // a file without any write permission bit is not replaced, even by root
  Replaced,  // as a program that writes a new file would
};

enum class SameBytes : uint8_t {
  Kept,     // a file that holds the bytes already is left as it is, its times too
  Written,  // written anew all the same: a rendered picture gets the time it was rendered
};

struct HostFileWrite {
  HostFileSync sync = HostFileSync::Synced;
  ReadOnlyFile read_only = ReadOnlyFile::Kept;
  SameBytes same_bytes = SameBytes::Kept;
};

// A regular file (not a link) that counts as read-only: no write permission bit at all, even
// for root, as the DOS drives count it, or one this process may not write.
bool read_only_host_file(const std::string& path);

// Puts `bytes` at `path` as the whole file. The file keeps the mode of the regular file it
// replaces; a new one (also one in place of a link) gets the mode the umask gives. A regular
// file that holds exactly `bytes` already is left unwritten unless `how` says otherwise. Returns 0,
// or the errno of the step that failed: EACCES for a read-only file kept, EISDIR for a
// directory, EINVAL for another target that is neither a regular file nor a link (a FIFO).
int replace_host_file(const std::string& path, std::string_view bytes, HostFileWrite how = {});

}  // namespace pc
