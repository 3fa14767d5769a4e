// Host directories looked at through their descriptor: the kind readdir tells, whether an
// entry is writable told from its statx where that is certain, and the same answers as a
// stat and access() of the joined path for every kind of entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "pc/dos/host_dir.h"
#include "tests/support/dos_host_tree.h"

namespace {

using lmd_test::HostTree;
using pc::HostKind;
using pc::HostWritable;

TEST(HostDirTest, KindFromDirentType) {
  struct Case {
    unsigned char type;
    HostKind kind;
  };
  // A link is Any because the dirent speaks of the link and not of its target. Whatever is neither
  // a directory nor a link, but has a known type, counts as a file, devices and sockets included.
  const Case cases[] = {
      {DT_DIR, HostKind::Directory}, {DT_REG, HostKind::File},    {DT_FIFO, HostKind::File},
      {DT_SOCK, HostKind::File},     {DT_CHR, HostKind::File},    {DT_BLK, HostKind::File},
      {DT_LNK, HostKind::Any},       {DT_UNKNOWN, HostKind::Any}, {DT_WHT, HostKind::Any},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::host_kind_of_dirent(c.type), c.kind) << static_cast<int>(c.type);
}

TEST(HostDirTest, WritableFromStatxOnlyWhereCertain) {
  // statx has a separate mask that says which attribute bits the file system reports. A zero bit
  // means "not set" only if its mask bit is on, so these two have to be told before an answer can
  // be certain.
  constexpr uint64_t TOLD = STATX_ATTR_IMMUTABLE | STATX_ATTR_MOUNT_ROOT;
  // This is the base for the other rights, which are copies with one or two fields changed. Its
  // device, 8:1, must match the one put into the statx result below, or the entry counts as lying
  // on another mount.
  pc::HostWriteRights root;
  root.decidable = true;
  root.uid = 0;
  root.overrides = true;
  root.dev_major = 8;
  root.dev_minor = 1;
  pc::HostWriteRights user = root;
  user.uid = 1000;
  user.overrides = false;
  pc::HostWriteRights read_only = root;
  read_only.read_only = true;
  pc::HostWriteRights elsewhere = root;
  elsewhere.decidable = false;
  pc::HostWriteRights capless_root = root;
  capless_root.overrides = false;

  struct Case {
    const char* what;
    // The rows refer to the rights objects above rather than copying them, so those must outlive
    // the table.
    const pc::HostWriteRights& rights;
    mode_t mode;
    uid_t uid;
    uint64_t attributes = 0;
    uint64_t attributes_told = TOLD;
    uint32_t dev_minor = 1;
    HostWritable expected;
  };
  // Yes needs a write bit plus either the override or ownership with the owner's own bit. No is
  // certain when no write bit is set at all, even for root, when the mount is read-only, or when
  // the owner lacks the owner's bit, as in 0466. Everything else is Ask: group rights or ACLs may
  // decide, as for 0666 owned by someone else, or the kernel may refuse despite the mode, as for
  // an immutable file.
  const Case cases[] = {
      {"root, rw file", root, S_IFREG | 0644, 1000, 0, TOLD, 1, HostWritable::Yes},
      {"root, file of mode 0200", root, S_IFREG | 0200, 1000, 0, TOLD, 1, HostWritable::Yes},
      {"root, directory", root, S_IFDIR | 0755, 1000, 0, TOLD, 1, HostWritable::Yes},
      {"root, nobody may write", root, S_IFREG | 0444, 0, 0, TOLD, 1, HostWritable::No},
      {"user, nobody may write", user, S_IFREG | 0444, 1000, 0, TOLD, 1, HostWritable::No},
      {"read-only mount", read_only, S_IFREG | 0644, 0, 0, TOLD, 1, HostWritable::No},
      {"read-only mount, directory", read_only, S_IFDIR | 0777, 0, 0, TOLD, 1, HostWritable::No},
      {"owner", user, S_IFREG | 0644, 1000, 0, TOLD, 1, HostWritable::Yes},
      {"owner without the owner's bit", user, S_IFREG | 0466, 1000, 0, TOLD, 1, HostWritable::No},
      {"someone else's file", user, S_IFREG | 0666, 1001, 0, TOLD, 1, HostWritable::Ask},
      {"root without CAP_DAC_OVERRIDE, owner", capless_root, S_IFREG | 0644, 0, 0, TOLD, 1,
       HostWritable::Yes},
      {"root without CAP_DAC_OVERRIDE, not owner", capless_root, S_IFREG | 0644, 1000, 0, TOLD, 1,
       HostWritable::Ask},
      {"another file system", elsewhere, S_IFREG | 0644, 0, 0, TOLD, 1, HostWritable::Ask},
      {"another file system, nobody may write", elsewhere, S_IFREG | 0444, 0, 0, TOLD, 1,
       HostWritable::No},
      {"fifo", root, S_IFIFO | 0666, 0, 0, TOLD, 1, HostWritable::Ask},
      {"immutable", root, S_IFREG | 0644, 0, STATX_ATTR_IMMUTABLE, TOLD, 1, HostWritable::Ask},
      {"mount point", root, S_IFDIR | 0755, 0, STATX_ATTR_MOUNT_ROOT, TOLD, 1, HostWritable::Ask},
      {"attributes not told", root, S_IFREG | 0644, 0, 0, 0, 1, HostWritable::Ask},
      {"another device", root, S_IFREG | 0644, 0, 0, TOLD, 2, HostWritable::Ask},
      {"owner unmapped here", root, S_IFREG | 0644, 65534, 0, TOLD, 1, HostWritable::Ask},
  };
  for (const Case& c : cases) {
    struct statx info {};
    // stx_mode holds the file type as well as the permissions, and both matter: a fifo of mode
    // 0666 is Ask where a regular file would be Yes.
    info.stx_mode = static_cast<uint16_t>(c.mode);
    info.stx_uid = c.uid;
    info.stx_gid = c.uid;
    info.stx_attributes = c.attributes;
    info.stx_attributes_mask = c.attributes_told;
    info.stx_dev_major = 8;
    // The major number is fixed at 8, so only the minor one makes the "another device" row differ
    // from the rights.
    info.stx_dev_minor = c.dev_minor;
    EXPECT_EQ(pc::host_writable_from(c.rights, info), c.expected) << c.what;
  }
}

class HostDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    tree.dir("c");
    tree.dir("outside");
    tree.file("outside/far.txt", "far");
  }

  // A file or directory of `mode`, owned by `owner` where this process may give it away.
  void entry(const std::string& name, mode_t mode, uid_t owner = getuid()) {
    std::string relative = "c/" + name;
    if (S_ISDIR(mode))
      tree.dir(relative);
    else
      tree.file(relative, "12345");
    // The mode is set explicitly after creation, so the umask has no say in it. The mask drops the
    // file type bits, which only choose between dir() and file() here.
    tree.chmod(relative, mode & 07777);
    // Only root can give files away. For anyone else these entries stay their own, and the
    // comparisons still hold because both ways of looking see the same owner.
    if (owner != getuid() && geteuid() == 0) {
      ASSERT_EQ(lchown(tree.path(relative).c_str(), owner, owner), 0) << name;
    }
  }

  // Makes 20 names: ten files, three directories, a fifo and six links. Tests count on that
  // number, so a new entry here means changing their expected totals. Modes such as 0464 and 0446
  // give the group or others a right that the owner lacks, which catches code that accepts any
  // write bit.
  void fill() {
    entry("rw.txt", S_IFREG | 0644);
    entry("ro.txt", S_IFREG | 0444);
    entry("none.txt", S_IFREG | 0000);
    entry("write_only.txt", S_IFREG | 0200);
    entry("group_writes.txt", S_IFREG | 0464);
    entry("others_write.txt", S_IFREG | 0446);
    entry("theirs.txt", S_IFREG | 0644, 4321);
    entry("theirs_ro.txt", S_IFREG | 0444, 4321);
    entry("theirs_group.txt", S_IFREG | 0664, 4321);
    entry("nobodys.txt", S_IFREG | 0644, 65534);
    entry("dir", S_IFDIR | 0755);
    entry("dir_ro", S_IFDIR | 0555);
    entry("their_dir", S_IFDIR | 0755, 4321);
    ASSERT_EQ(mkfifo(tree.path("c/pipe").c_str(), 0666), 0);
    ASSERT_EQ(symlink("rw.txt", tree.path("c/to_file").c_str()), 0);
    ASSERT_EQ(symlink("ro.txt", tree.path("c/to_ro_file").c_str()), 0);
    ASSERT_EQ(symlink("dir", tree.path("c/to_dir").c_str()), 0);
    ASSERT_EQ(symlink("nothing", tree.path("c/dangling").c_str()), 0);
    ASSERT_EQ(symlink(tree.path("outside").c_str(), tree.path("c/out").c_str()), 0);
    ASSERT_EQ(symlink(tree.path("outside/far.txt").c_str(), tree.path("c/far").c_str()), 0);
  }

  // The names of `dir` whose entry looked at through the directory differs from a stat and
  // access() of the joined path; `seen` counts those that could be looked at.
  static std::vector<std::string> disagreements(const std::string& dir, size_t& seen) {
    std::vector<std::string> differing;
    pc::HostDirectory host(dir);
    std::vector<pc::HostListed> listed;
    // A failed listing returns a name of its own, because an empty result would read as full
    // agreement. `seen` is not set in that case, so callers start it at 0.
    if (!host.list(listed)) return {"(the directory cannot be listed)"};
    seen = 0;
    for (const pc::HostListed& one : listed) {
      pc::HostEntry fast, joined;
      // The same name is looked up twice, once relative to the open directory and once by its full
      // path. If both fail, as for a dangling link, they agree, and the name is simply not counted
      // in `seen`.
      bool fast_ok = host.stat(one.name, fast);
      bool joined_ok = pc::stat_host_entry(pc::host_join(dir, one.name), joined);
      if (fast_ok) ++seen;
      if (fast_ok != joined_ok ||
          (fast_ok && (fast.directory != joined.directory || fast.writable != joined.writable ||
                       fast.size != joined.size || fast.mtime != joined.mtime)))
        differing.push_back(one.name);
    }
    return differing;
  }

  HostTree tree;
};

TEST_F(HostDirectoryTest, ListsNamesWithTheKindReaddirTells) {
  fill();
  pc::HostDirectory host(tree.path("c"));
  ASSERT_TRUE(host.ok());
  std::vector<pc::HostListed> listed;
  ASSERT_TRUE(host.list(listed));
  EXPECT_EQ(listed.size(), 20u);
  for (const pc::HostListed& one : listed) {
    EXPECT_NE(one.name, ".");
    EXPECT_NE(one.name, "..");
    // Links wait for a stat: their targets decide.
    if (one.name == "to_dir" || one.name == "dangling" || one.name == "out") {
      // The kinds are tested by what they must not be, since a file system may report DT_UNKNOWN
      // for every entry, which arrives here as Any.
      EXPECT_NE(one.kind, HostKind::Directory) << one.name;
    } else if (one.name == "dir") {
      EXPECT_NE(one.kind, HostKind::File);
    } else if (one.name == "rw.txt") {
      EXPECT_NE(one.kind, HostKind::Directory);
    }
  }
  EXPECT_FALSE(pc::HostDirectory(tree.path("missing")).ok());
  std::vector<pc::HostListed> none;
  // Listing a directory that could not be opened has to fail, rather than succeed with no names.
  EXPECT_FALSE(pc::HostDirectory(tree.path("missing")).list(none));
}

TEST_F(HostDirectoryTest, LooksAtEntriesAsAStatAndAccessOfTheirPathDo) {
  fill();
  size_t seen = 0;
  // The comparison shows only that both ways agree; the table below pins the answers themselves,
  // so that a mistake common to both would show.
  EXPECT_EQ(disagreements(tree.path("c"), seen), std::vector<std::string>{});
  EXPECT_EQ(seen, 19u) << "all but the dangling link";

  pc::HostDirectory host(tree.path("c"));
  struct Case {
    const char* name;
    bool directory;
    bool writable;
  };
  // These rows hold for root and for an ordinary owner alike. Names whose answer depends on who
  // runs the test, such as group_writes.txt, are left to the comparison above. ro.txt and dir_ro
  // are not writable even for root, as no write bit is set.
  const Case cases[] = {
      {"rw.txt", false, true},  {"ro.txt", false, false},     {"none.txt", false, false},
      {"to_file", false, true}, {"to_ro_file", false, false}, {"to_dir", true, true},
      {"dir", true, true},      {"dir_ro", true, false},      {"pipe", false, true},
  };
  for (const Case& c : cases) {
    pc::HostEntry entry;
    ASSERT_TRUE(host.stat(c.name, entry)) << c.name;
    EXPECT_EQ(entry.directory, c.directory) << c.name;
    EXPECT_EQ(entry.writable, c.writable) << c.name;
  }
  pc::HostEntry entry;
  ASSERT_TRUE(host.stat("rw.txt", entry));
  EXPECT_EQ(entry.size, 5);
  ASSERT_TRUE(host.stat("dir", entry));
  EXPECT_EQ(entry.size, 0) << "a directory has no size";
  // stat follows links, so a link without a target fails just like a missing name.
  EXPECT_FALSE(host.stat("dangling", entry));
  EXPECT_FALSE(host.stat("missing", entry));
}

TEST_F(HostDirectoryTest, AnImmutableFileIsReadOnlyEvenForRoot) {
  entry("fixed.txt", S_IFREG | 0644);
  int fd = open(tree.path("c/fixed.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // The current flags are read first so that the others survive, and the comma expression adds the
  // immutable one before writing them back. Either step can fail, for lack of privilege or of file
  // system support, and the test is then skipped.
  bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!set) {
    close(fd);
    GTEST_SKIP() << "the immutable flag cannot be set here";
  }
  size_t seen = 0;
  std::vector<std::string> differing = disagreements(tree.path("c"), seen);
  pc::HostEntry entry;
  // The results are only stored at first. The flag has to come off before any assertion can leave
  // the test, because an immutable file cannot be deleted, not even by root.
  bool looked = pc::HostDirectory(tree.path("c")).stat("fixed.txt", entry);
  flags &= ~FS_IMMUTABLE_FL;
  ioctl(fd, FS_IOC_SETFLAGS, &flags);
  close(fd);
  EXPECT_EQ(differing, std::vector<std::string>{});
  ASSERT_TRUE(looked);
  EXPECT_FALSE(entry.writable);
}

// As another user, whose rights come from being the owner, a group or ACLs, not from root.
TEST_F(HostDirectoryTest, AnotherUserGetsTheSameAnswersAsAccessGivesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  fill();
  // The other user must be able to pass through both directories to reach the entries, so they get
  // the read and search bits for everyone.
  tree.chmod("", 0755);
  tree.chmod("c", 0755);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user ID is no longer 0, the process may not change its group
    // any more. Setting real, effective and saved IDs together matters because access() goes by
    // the real ones, while opening a file goes by the effective ones.
    if (setresgid(4321, 4321, 4321) != 0 || setresuid(4321, 4321, 4321) != 0) _exit(2);
    size_t seen = 0;
    std::vector<std::string> differing = disagreements(tree.path("c"), seen);
    pc::HostEntry theirs, ours;
    pc::HostDirectory host(tree.path("c"));
    // 4321 owns theirs.txt with mode 0644 and may write it, while rw.txt belongs to the parent's
    // user and gives others only the read bit.
    bool as_owner = host.stat("theirs.txt", theirs) && theirs.writable;
    bool not_owner = host.stat("rw.txt", ours) && !ours.writable;
    // _exit ends the child without running destructors or the test framework, both of which belong
    // to the parent. The verdict travels in the exit code: 0 for success, 1 for a wrong answer, 2
    // for a failed change of user.
    _exit(differing.empty() && seen == 19 && as_owner && not_owner ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the user could not be changed";
}

// In a mount namespace of its own: read-only mount points inside a writable directory (one
// of another file system, one a bind mount of the same), then the whole file system
// read-only. access() says EROFS for files and directories,
// not for a fifo.
TEST_F(HostDirectoryTest, ReadOnlyMountsAnswerAsAccessDoes) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can mount";
  tree.dir("m");
  const std::string m = tree.path("m");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Making every mount private first keeps the mounts below from spreading to the parent's
    // namespace. They vanish with the child, so nothing has to be unmounted.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("lmd", m.c_str(), "tmpfs", 0, nullptr) != 0)
      _exit(3);
    // The temporary stream is closed at the end of the statement. That is needed, since a file
    // still open for writing would make the read-only remount further down fail.
    std::ofstream(m + "/rw.txt") << "12345";
    mkdir((m + "/dir").c_str(), 0755);
    mkdir((m + "/ro_point").c_str(), 0755);
    mkdir((m + "/ro_bind").c_str(), 0755);
    // A bind mount ignores MS_RDONLY when it is made, so ro_bind takes two steps: bind first, then
    // remount that mount read-only. ro_point is a tmpfs of its own and can be read-only from the
    // start.
    if (mkfifo((m + "/pipe").c_str(), 0666) != 0 ||
        mount("lmd", (m + "/ro_point").c_str(), "tmpfs", MS_RDONLY, nullptr) != 0 ||
        mount((m + "/dir").c_str(), (m + "/ro_bind").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, (m + "/ro_bind").c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
              nullptr) != 0)
      _exit(4);
    size_t seen = 0;
    // The five names are rw.txt, dir, ro_point, ro_bind and pipe. Requiring the count keeps a
    // lookup that fails both ways from passing as agreement.
    bool agree = disagreements(m, seen).empty() && seen == 5;
    pc::HostEntry point, bound;
    bool point_read_only = pc::HostDirectory(m).stat("ro_point", point) && !point.writable &&
                           pc::HostDirectory(m).stat("ro_bind", bound) && !bound.writable;
    // Without MS_BIND the remount changes the file system itself, so everything on this tmpfs
    // becomes read-only.
    if (mount(nullptr, m.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(5);
    bool agree_read_only = disagreements(m, seen).empty() && seen == 5;
    pc::HostEntry file, pipe;
    // The directory is opened anew after the remount, so its rights reflect the read-only state.
    pc::HostDirectory host(m);
    bool file_read_only = host.stat("rw.txt", file) && !file.writable;
    bool pipe_writable = host.stat("pipe", pipe) && pipe.writable;
    _exit(agree && point_read_only && agree_read_only && file_read_only && pipe_writable ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The child cannot skip a test for the parent, so it reports 3 when the namespace or the first
  // tmpfs is refused, and the skip happens here.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no mount namespace of its own here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "4, 5: the test's mounts failed";
}

}  // namespace
