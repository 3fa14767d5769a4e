// Replacing host files: what each kind of target ends as, the in-place write where the
// directory takes no new file, and a full file system that leaves the old file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pc/files/host_file_writer.h"
#include "tests/support/immutable_directory.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// The order in which a directory is read does not matter, as the set sorts the names; tests can
// compare whole listings and so notice leftover temporary files.
std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// lstat describes a link itself, not its target, so a link that should have been replaced shows up
// as S_IFLNK. A missing path gives 0, which matches no expected mode.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

void write_file(const fs::path& path, const std::string& bytes, mode_t mode = 0644) {
  // The temporary stream closes the file within this statement. The mode is set afterwards and
  // explicitly, which keeps the umask out of it and lets a read-only file get its content first.
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

class HostFileWriterTest : public ::testing::Test {
 protected:
  fs::path target() const { return dir / "LMD.CFG"; }

  // Members are initialised in the order they are declared, and the two paths below are built from
  // `drive`, so it has to stay first.
  lmd_test::TempDrive drive{"host_file_writer"};
  fs::path dir = drive.work();
  fs::path outside = drive.root() / "outside.txt";
};

TEST_F(HostFileWriterTest, EachKindOfTargetEndsAsItShould) {
  using pc::ReadOnlyFile;
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas in the table captures
    // anything; both paths are passed in.
    void (*make)(const fs::path& target, const fs::path& outside);
    ReadOnlyFile read_only;
    int result;
    // Null means that the content is not read. For the FIFO this is essential, since opening it
    // for reading would wait for a writer.
    const char* content;  // what the target holds afterwards
    mode_t mode;          // its type and mode afterwards
  };
  // New files get 0666 less the umask of 027, which is 0640; the directory's 0750 and the FIFO's
  // 0640 come from 0777 and 0644 in the same way. A replaced regular file passes its mode on, even
  // 0444, but a replaced link does not hand over its target's 0644.
  const Case cases[] = {
      {"missing", [](const fs::path&, const fs::path&) {}, ReadOnlyFile::Kept, 0, "new",
       S_IFREG | 0640},
      {"regular, its mode kept",
       [](const fs::path& t, const fs::path&) { write_file(t, "old", 0600); }, ReadOnlyFile::Kept,
       0, "new", S_IFREG | 0600},
      {"a link: replaced, its target untouched",
       [](const fs::path& t, const fs::path& o) { fs::create_symlink(o, t); }, ReadOnlyFile::Kept,
       0, "new", S_IFREG | 0640},
      {"a dangling link",
       [](const fs::path& t, const fs::path&) { fs::create_symlink("/nonexistent/x", t); },
       ReadOnlyFile::Kept, 0, "new", S_IFREG | 0640},
      {"read-only, kept even for root",
       [](const fs::path& t, const fs::path&) { write_file(t, "old", 0444); }, ReadOnlyFile::Kept,
       EACCES, "old", S_IFREG | 0444},
      {"read-only, replaced",
       [](const fs::path& t, const fs::path&) { write_file(t, "old", 0444); },
       ReadOnlyFile::Replaced, 0, "new", S_IFREG | 0444},
      {"a directory", [](const fs::path& t, const fs::path&) { fs::create_directory(t); },
       ReadOnlyFile::Replaced, EISDIR, nullptr, S_IFDIR | 0750},
      {"a FIFO, never opened",
       [](const fs::path& t, const fs::path&) { ::mkfifo(t.c_str(), 0644); },
       ReadOnlyFile::Replaced, EINVAL, nullptr, S_IFIFO | 0640},
  };
  const mode_t saved = ::umask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all copes with each kind of target the previous row may have left, and it removes a
    // link without touching what the link points to.
    fs::remove_all(target());
    write_file(outside, "outside", 0644);
    c.make(target(), outside);
    EXPECT_EQ(
        pc::replace_host_file(target().string(), "new", {pc::HostFileSync::Synced, c.read_only}),
        c.result);
    if (c.content) {
      EXPECT_EQ(read_bytes(target()), c.content);
    }
    EXPECT_EQ(mode_of(target()), c.mode) << std::oct << mode_of(target());
    EXPECT_EQ(read_bytes(outside), "outside");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"LMD.CFG"}) << "a temporary file was left";
  }
  ::umask(saved);
}

// A file that holds the bytes already is not written again (no new inode, no new time);
// any other difference, or a link in its place, still replaces it.
TEST_F(HostFileWriterTest, AFileThatHoldsTheBytesAlreadyIsLeftAsItIs) {
  struct Case {
    const char* name;
    const char* old_bytes;
    bool as_link;  // the target is a link to a file that holds `old_bytes`
    pc::SameBytes same_bytes;
    bool kept;
  };
  using pc::SameBytes;
  // The two rows of unequal length go both ways, so comparing only the shorter part of the bytes
  // would be caught. A link is replaced although its target holds the same bytes, because the
  // target path has to end as a regular file.
  const Case cases[] = {
      {"the same bytes", "same line", false, SameBytes::Kept, true},
      {"the same bytes, written all the same", "same line", false, SameBytes::Written, false},
      {"as long, one byte other", "sane line", false, SameBytes::Kept, false},
      {"the bytes and more", "same line\n", false, SameBytes::Kept, false},
      {"a part of the bytes", "same lin", false, SameBytes::Kept, false},
      {"a link to a file of the same bytes", "same line", true, SameBytes::Kept, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    if (c.as_link) {
      write_file(outside, c.old_bytes, 0600);
      fs::create_symlink(outside, target());
    } else {
      write_file(target(), c.old_bytes, 0600);
    }
    struct stat before {};
    ASSERT_EQ(::lstat(target().c_str(), &before), 0);
    // A fixed time far in the past makes any later write visible, even one within the clock's
    // resolution. The last argument dates the link itself instead of its target.
    timespec old_time[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, target().c_str(), old_time, AT_SYMLINK_NOFOLLOW), 0);
    pc::HostFileWrite how;
    how.same_bytes = c.same_bytes;
    EXPECT_EQ(pc::replace_host_file(target().string(), "same line", how), 0);
    EXPECT_EQ(read_bytes(target()), "same line");
    struct stat after {};
    ASSERT_EQ(::lstat(target().c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    // Both signs are needed: a write in place would keep the inode but change the time, and a
    // replacement brings a new inode.
    EXPECT_EQ(after.st_ino == before.st_ino && after.st_mtim.tv_sec == old_time[1].tv_sec, c.kept);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"LMD.CFG"}) << "a temporary file was left";
  }
  EXPECT_EQ(read_bytes(outside), "same line") << "the link's target is untouched";
}

TEST_F(HostFileWriterTest, WhereTheDirectoryTakesNoNewFileTheFileIsWrittenInPlace) {
  // The old content is longer than the new, so a write in place that forgot to truncate would
  // leave a tail behind.
  write_file(target(), "a longer old line", 0640);
  write_file(outside, "outside");
  fs::create_symlink(outside, dir / "LINK.CFG");
  write_file(dir / "RO.CFG", "read-only", 0444);
  struct stat before {};
  ASSERT_EQ(::stat(target().c_str(), &before), 0);
  // With the flag on, names in the directory can be neither added, removed nor renamed, while
  // existing files can still be written. All the files therefore have to be in place before this
  // line.
  lmd_test::ImmutableDirectory fixed(dir);
  if (!fixed.set()) GTEST_SKIP() << "the immutable flag cannot be set here";

  EXPECT_EQ(pc::replace_host_file(target().string(), "new"), 0);
  EXPECT_EQ(read_bytes(target()), "new") << "written from the start and cut after";
  struct stat info {};
  ASSERT_EQ(::stat(target().c_str(), &info), 0);
  // The inode proves which route was taken, since a replacement by a new file would have the same
  // content.
  EXPECT_EQ(info.st_ino, before.st_ino) << "the same file, not a new one";
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  EXPECT_EQ(pc::replace_host_file((dir / "LINK.CFG").string(), "new"), ELOOP);
  EXPECT_EQ(read_bytes(outside), "outside") << "a link is not followed in place either";
  // The default options keep a read-only file, and falling back to writing in place must not get
  // round that, even for root.
  EXPECT_EQ(pc::replace_host_file((dir / "RO.CFG").string(), "new"), EACCES);
  EXPECT_EQ(read_bytes(dir / "RO.CFG"), "read-only");
  // Only failure is required here, not a particular code; with no file to write into and none
  // allowed to be created, nothing can be done.
  EXPECT_NE(pc::replace_host_file((dir / "NEW.CFG").string(), "new"), 0);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"LINK.CFG", "LMD.CFG", "RO.CFG"}));
}

// In a mount namespace of its own, on a tmpfs of 16 KiB filled up: the new bytes find no
// room, and the old file stays as it was. The child answers with its exit code.
TEST_F(HostFileWriterTest, AFullFileSystemLeavesTheOldFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can mount";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string d = dir.string();
    // The private tmpfs covers the test directory only inside the child's namespace, so the
    // parent's files are untouched and the mount goes away when the child exits.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("lmd", d.c_str(), "tmpfs", 0, "size=16k") != 0)
      _exit(3);
    const std::string old_line(100, 'o');
    write_file(target(), old_line);
    {
      // The block closes the filler before the write under test begins.
      std::ofstream filler(d + "/filler", std::ios::binary);
      const std::string block(4096, 'f');
      // Each block is flushed so that a full file system puts the stream into a failed state and
      // ends the loop. The limit of 64 blocks, 256 KiB, is far beyond the 16 KiB available, so
      // space runs out first.
      for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
    }
    // 8192 bytes are half of the whole file system, while the old line and the filler have used it
    // up. The old file may be given up only once the new bytes are stored, so this has to fail
    // with ENOSPC.
    const int result = pc::replace_host_file(target().string(), std::string(8192, 'n'));
    const bool whole = read_bytes(target()) == old_line;
    // A partly written temporary file has to be removed after the failure as well, which the exact
    // set of names shows.
    const bool clean = names_in(dir) == std::set<std::string>{"LMD.CFG", "filler"};
    _exit(result == ENOSPC && whole && clean ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no tmpfs in a mount namespace of its own here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with ENOSPC, or the old file or "
                                       "a temporary file changed";
}

}  // namespace
