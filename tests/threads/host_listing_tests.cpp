// A listing shared by searches and lookups: its lookups answer as find_host_name does,
// and while it is kept the calls of one scan read the directory once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/host_dir.h"
#include "pc/dos/host_listing.h"
#include "pc/machine.h"
#include "shell/platform/dos.h"
#include "tests/support/dos_host_tree.h"

namespace {

using lmd_test::HostTree;

TEST(HostListingTest, LookupsAnswerAsFindHostNameDoes) {
  HostTree tree;
  ASSERT_TRUE(tree.ok());
  tree.dir("c/Scenes");
  tree.dir("c/SCENES.POV");
  tree.file("c/scenes");
  tree.file("c/Bild.bmp");
  tree.file("c/bild.BMP");
  ASSERT_EQ(symlink("Scenes", tree.path("c/to_dir").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", tree.path("c/gone").c_str()), 0);
  struct Case {
    const char* name;
    pc::HostKind kind;
  };
  const Case cases[] = {
      {"BILD.BMP", pc::HostKind::File},    {"bild.BMP", pc::HostKind::File},
      {"SCENES", pc::HostKind::Directory}, {"SCENES", pc::HostKind::File},
      {"scenes", pc::HostKind::Directory}, {"Scenes.pov", pc::HostKind::File},
      {"scenes.pov", pc::HostKind::Any},   {"TO_DIR", pc::HostKind::Directory},
      {"to_dir", pc::HostKind::File},      {"GONE", pc::HostKind::Any},
      {"missing", pc::HostKind::Any},      {"BILD.BM", pc::HostKind::File},
  };
  pc::HostListing listing(tree.path("c"));
  ASSERT_TRUE(listing.ok());
  for (const Case& c : cases)
    EXPECT_EQ(listing.find(c.name, c.kind), pc::find_host_name(tree.path("c"), c.name, c.kind))
        << c.name << " kind " << static_cast<int>(c.kind);
  EXPECT_FALSE(pc::HostListing(tree.path("missing")).ok());
}

// Names that share their first eight bytes, end within them, or carry bytes of 0x80 and
// more still come in the byte order std::string compares in.
TEST(HostListingTest, NamesComeInByteOrder) {
  HostTree tree;
  ASSERT_TRUE(tree.ok());
  std::vector<std::string> names = {"ABCDEFGH",
                                    "ABCDEFGH0",
                                    "ABCDEFGH.POV",
                                    "ABCDEFG",
                                    "ABCDEFGHI",
                                    "ABCDEFGh",
                                    "\xE4pfel",
                                    "\x7F"
                                    "del",
                                    "a",
                                    "A",
                                    "AB",
                                    "ABCDEFGH\xFF",
                                    "_x.pov",
                                    "0.pov",
                                    "ABCDEFGHZZ",
                                    "ABCDEFGHZ",
                                    "\xFF\xFE",
                                    "ABCDEFGH\x01"};
  tree.dir("c");
  for (const std::string& name : names) tree.file("c/" + name);
  std::sort(names.begin(), names.end());
  pc::HostListing listing(tree.path("c"));
  ASSERT_TRUE(listing.ok());
  std::vector<std::string> listed;
  for (size_t i = 0; i < listing.size(); ++i) listed.push_back(listing.name(i));
  EXPECT_EQ(listed, names);
}

// Enough entries that they are looked at on several threads: each answer is what a stat
// of its own path says, and only the entries asked for were looked at then.
TEST(HostListingTest, ManyEntriesLookedAtOnceAnswerAsAStatOfEach) {
  HostTree tree;
  ASSERT_TRUE(tree.ok());
  tree.dir("c");
  constexpr int ENTRIES = 3000;
  const time_t base = 1600000000;
  char name[32];
  for (int i = 0; i < ENTRIES; ++i) {
    std::snprintf(name, sizeof name, "E%04d", i);
    std::string path = tree.path(std::string("c/") + name);
    if (i % 11 == 0) {
      tree.dir(std::string("c/") + name);
    } else if (i % 13 == 0) {
      ASSERT_EQ(symlink("nowhere", path.c_str()), 0);
    } else if (i % 17 == 0) {
      ASSERT_EQ(symlink("E0001", path.c_str()), 0);
    } else {
      tree.file(std::string("c/") + name, std::string(static_cast<size_t>(i % 97), 'x'));
      if (i % 7 == 0) {
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
      }
    }
    utimbuf stamp{base + i * 61, base + i * 61};
    if (i % 13 != 0) {
      ASSERT_EQ(utime(path.c_str(), &stamp), 0);
    }
  }
  pc::HostListing listing(tree.path("c"));
  ASSERT_EQ(listing.size(), static_cast<size_t>(ENTRIES));
  std::vector<size_t> all(listing.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  listing.look_at(all);
  for (size_t i = 0; i < listing.size(); ++i) {
    pc::HostEntry expected;
    bool there = pc::stat_host_entry(tree.path("c/" + listing.name(i)), expected);
    const pc::HostEntry* looked = listing.entry(i);
    ASSERT_EQ(looked != nullptr, there) << listing.name(i);
    if (!there) continue;
    EXPECT_EQ(looked->directory, expected.directory) << listing.name(i);
    EXPECT_EQ(looked->writable, expected.writable) << listing.name(i);
    EXPECT_EQ(looked->size, expected.size) << listing.name(i);
    EXPECT_EQ(looked->mtime, expected.mtime) << listing.name(i);
  }

  pc::HostListing halves(tree.path("c"));
  std::vector<size_t> even;
  for (size_t i = 0; i < halves.size(); i += 2) even.push_back(i);
  halves.look_at(even);
  for (size_t i = 1; i < halves.size(); ++i) {
    std::string path = tree.path("c/" + halves.name(i));
    if (::unlink(path.c_str()) != 0) {
      ASSERT_EQ(::rmdir(path.c_str()), 0) << path;
    }
  }
  for (size_t i = 1; i < halves.size(); ++i) {
    bool was_there = listing.entry(i) != nullptr;
    EXPECT_EQ(halves.entry(i) != nullptr, i % 2 == 0 && was_there)
        << halves.name(i) << (i % 2 == 0 ? " was looked at before it went" : " was not looked at");
  }
}

std::vector<std::string> found_names(const char* pattern, int attrib) {
  std::vector<std::string> names;
  lmd::ffblk block{};
  for (int done = lmd::findfirst(pattern, &block, attrib); done == 0; done = lmd::findnext(&block))
    names.push_back(block.ff_name);
  return names;
}

// A file that appears between two searches of one scan shows in neither or both; with one
// listing it is in neither. Outside the scope every search reads the directory afresh, and
// a file made through the DOS layer is seen at once.
TEST(HostListingTest, TheCallsOfOneScanReadTheDirectoryOnce) {
  HostTree tree;
  ASSERT_TRUE(tree.ok());
  tree.dir("c");
  tree.file("c/A.POV");
  pc::MachineScope scope(lmd_test::dos_config({{'C', tree.path("c")}}, tree.path("c")));
  using Names = std::vector<std::string>;
  {
    lmd::OneListing one_listing;
    EXPECT_EQ(found_names("*", lmd::FA_DIREC), (Names{"A.POV"}));
    tree.file("c/b.pov");
    tree.file("c/Bild.bmp");
    EXPECT_EQ(found_names("*.POV", lmd::FA_ARCH), (Names{"A.POV"}));
    EXPECT_EQ(lmd::fopen("BILD.BMP", "rb"), nullptr) << "looked up in the same listing";
    std::FILE* made = lmd::fopen("NEW.POV", "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_EQ(found_names("*.POV", lmd::FA_ARCH), (Names{"A.POV", "NEW.POV", "b.pov"}))
        << "making a file drops the listing";
  }
  tree.file("c/c.pov");
  EXPECT_EQ(found_names("*.POV", lmd::FA_ARCH), (Names{"A.POV", "NEW.POV", "b.pov", "c.pov"}));
  std::FILE* logo = lmd::fopen("BILD.BMP", "rb");
  EXPECT_NE(logo, nullptr);
  if (logo) std::fclose(logo);
}

// Answers whose size is not read yet hold no descriptor of their directory once the scan's
// listing is let go (a disk stays unmountable otherwise), and still read what a stat says.
TEST(HostListingTest, AnswersWaitingToBeReadHoldNoDirectoryOpen) {
  HostTree tree;
  ASSERT_TRUE(tree.ok());
  tree.dir("c");
  tree.file("c/A.POV", "abc");
  pc::MachineScope scope(lmd_test::dos_config({{'C', tree.path("c")}}, tree.path("c")));
  auto descriptors_on_c = [&] {
    int open = 0;
    for (const std::filesystem::directory_entry& fd :
         std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      open += std::filesystem::read_symlink(fd.path(), error) == tree.path("c");
    }
    return open;
  };
  lmd::ffblk kept{};
  lmd::ffblk alone{};
  {
    lmd::OneListing one_listing;
    ASSERT_EQ(lmd::findfirst("*.POV", &kept, lmd::FA_ARCH), 0);
    EXPECT_EQ(descriptors_on_c(), 1) << "the scan's listing reads through its directory";
  }
  ASSERT_EQ(lmd::findfirst("*.POV", &alone, lmd::FA_ARCH), 0);
  EXPECT_EQ(descriptors_on_c(), 0);
  tree.file("c/A.POV", "abcdef");
  EXPECT_EQ(kept.ff_fsize, 6L);
  EXPECT_EQ(alone.ff_fsize, 6L);
}

}  // namespace
