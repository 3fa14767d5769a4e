// A listing shared by searches and lookups: its lookups answer as find_host_name does,
// and while it is kept the calls of one scan read the directory once.
#include <gtest/gtest.h>
#include <unistd.h>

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

// Checks pc::HostListing and the DOS calls built on it against the plain host functions and known
// names. The tests fill a HostTree on the host's own file system and then read it back. The first
// three use HostListing directly: lookups by name and kind, order of names, and what look_at
// stores for chosen indexes. The last one goes through lmd's findfirst, findnext and fopen on a
// virtual machine, where an lmd::OneListing object makes those calls share one reading of the
// directory for as long as it lives.
TEST(HostListingTest, LookupsAnswerAsFindHostNameDoes) {
  HostTree tree;
  ASSERT_TRUE(tree.ok());
  // Scenes, a directory, and scenes, a file, differ only in case, as do the two bitmaps below, so
  // the test needs a host file system that tells case apart.
  tree.dir("c/Scenes");
  tree.dir("c/SCENES.POV");
  tree.file("c/scenes");
  tree.file("c/Bild.bmp");
  tree.file("c/bild.BMP");
  // One link leads to a directory and the other to nothing, so the kind of an entry has to be
  // judged through the link and not from the link itself.
  ASSERT_EQ(symlink("Scenes", tree.path("c/to_dir").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", tree.path("c/gone").c_str()), 0);
  struct Case {
    const char* name;
    pc::HostKind kind;
  };
  // SCENES is asked for as both kinds because a directory and a file fit it. BILD.BMP fits two
  // files and is spelled like neither, while bild.BMP is spelled like one of them. BILD.BM is only
  // the beginning of a name.
  const Case cases[] = {
      {"BILD.BMP", pc::HostKind::File},    {"bild.BMP", pc::HostKind::File},
      {"SCENES", pc::HostKind::Directory}, {"SCENES", pc::HostKind::File},
      {"scenes", pc::HostKind::Directory}, {"Scenes.pov", pc::HostKind::File},
      {"scenes.pov", pc::HostKind::Any},   {"TO_DIR", pc::HostKind::Directory},
      {"to_dir", pc::HostKind::File},      {"GONE", pc::HostKind::Any},
      {"missing", pc::HostKind::Any},      {"BILD.BM", pc::HostKind::File},
  };
  // Made after the last entry, so that the listing and find_host_name look at the same directory.
  pc::HostListing listing(tree.path("c"));
  ASSERT_TRUE(listing.ok());
  // The expected answer is computed, not written down: the test pins that the two ways agree, not
  // which of two fitting names wins.
  for (const Case& c : cases)
    EXPECT_EQ(listing.find(c.name, c.kind), pc::find_host_name(tree.path("c"), c.name, c.kind))
        << c.name << " kind " << static_cast<int>(c.kind);
  EXPECT_FALSE(pc::HostListing(tree.path("missing")).ok());
}

std::vector<std::string> found_names(const char* pattern, int attrib) {
  std::vector<std::string> names;
  lmd::ffblk block{};
  // Both calls return 0 for a match, and findnext goes on from the state in the same block, so
  // each name is copied out before the next call.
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
    // Made directly on the host, behind the DOS layer's back, so nothing tells the kept listing
    // about it.
    tree.file("c/b.pov");
    tree.file("c/Bild.bmp");
    EXPECT_EQ(found_names("*.POV", lmd::FA_ARCH), (Names{"A.POV"}));
    EXPECT_EQ(lmd::fopen("BILD.BMP", "rb"), nullptr) << "looked up in the same listing";
    std::FILE* made = lmd::fopen("NEW.POV", "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    // Reading the directory again also brings in b.pov, which was made earlier but stayed hidden
    // until now. It comes last because capitals sort before small letters.
    EXPECT_EQ(found_names("*.POV", lmd::FA_ARCH), (Names{"A.POV", "NEW.POV", "b.pov"}))
        << "making a file drops the listing";
  }
  // Also made behind the DOS layer, but with no listing kept the next search finds it.
  tree.file("c/c.pov");
  EXPECT_EQ(found_names("*.POV", lmd::FA_ARCH), (Names{"A.POV", "NEW.POV", "b.pov", "c.pov"}));
  std::FILE* logo = lmd::fopen("BILD.BMP", "rb");
  EXPECT_NE(logo, nullptr);
  if (logo) std::fclose(logo);
}

}  // namespace
