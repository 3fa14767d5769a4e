// Directory search: masks, which attributes select what, "." and ".." in sub-directories
// only, hidden dot files, the found record's fields, and search records that outlive
// their search.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pc/dos/dos_file_time.h"
#include "pc/dos/dos_mask.h"
#include "pc/dos/dos_search.h"
#include "pc/dos/host_listing.h"
#include "pc/machine.h"
#include "shell/platform/dos.h"
#include "tests/support/dos_host_tree.h"

namespace {

using lmd_test::dos_config;
using lmd_test::HostTree;

// Checks DOS directory search from the inside out: first the mask matcher and the packing of file
// times on their own, then whole searches over a small host tree. SetUp builds that tree afresh
// for each DosSearchTest, config() maps its c directory as drive C, and a MachineScope made from
// it must be alive before a test calls chdir, findfirst or findnext. Most tests run the helper
// search(), which drives one findfirst/findnext loop to its end and returns names with attributes.
// Tests about a record's lifetime hold the ffblk themselves, since it carries the search's state
// between calls.
TEST(DosMaskTest, NameAndExtensionMatchSeparately) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  // A lone * takes names with any extension, but S* has an empty extension field and so refuses
  // scene.pov. Each ? stands for exactly one character: CH?SS refuses chss, and P? refuses POV. An
  // empty base is enough for *, so .pov matches *.POV.
  const Case cases[] = {
      {"*.POV", "scene.pov", true},
      {"*.POV", "SCENE.Pov", true},
      {"*.POV", "scene.pov.bak", false},
      {"*.POV", "scene.povx", false},
      {"*.POV", "pov", false},
      {"*.POV", ".pov", true},
      {"*", "scene.pov.bak", true},
      {"*", "README", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"SCENE", "scene", true},
      {"SCENE", "scene.pov", false},
      {"S*", "scene", true},
      {"S*", "scene.pov", false},
      {"S*.P*", "scene.pov", true},
      {"*X.POV", "chess.pov", true},  // '*' takes the rest of its field
      {"CH?SS.POV", "chess.pov", true},
      {"CH?SS.POV", "chss.pov", false},
      {"?.POV", "ab.pov", false},
      {"CHESS.P?V", "CHESS.POV", true},
      {"CHESS.P?", "CHESS.POV", false},
      {"..", "..", true},
      {".", ".", true},
      {".", "..", false},
      {"*.POV", "..", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::dos_mask_matches(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
}

TEST(DosFileTimeTest, PacksLocalTimeAndClampsToDosYears) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint16_t time, date;
  };
  // Time is hour, minute and two-second units, so 31 s packs as 15; the date holds the year less
  // 1980, so 2021 gives 41, and 2107 gives 127, the most its seven bits hold. A date before 1980
  // becomes 1 January 1980 at midnight: the month, day and time are dropped along with the year.
  const Case cases[] = {
      {2021, 6, 15, 13, 45, 31, (13 << 11) | (45 << 5) | 15, (41 << 9) | (6 << 5) | 15},
      {1980, 1, 1, 0, 0, 0, 0, (1 << 5) | 1},
      {2107, 12, 31, 23, 59, 59, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
      {1975, 5, 5, 5, 5, 5, 0, (1 << 5) | 1},  // before DOS's epoch
  };
  for (const Case& c : cases) {
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    // Lets mktime decide whether daylight saving applies. With 0 a summer time would be taken as
    // standard time and come back an hour off in some zones.
    local.tm_isdst = -1;
    pc::DosFileTime packed = pc::dos_file_time(std::mktime(&local));
    EXPECT_EQ(packed.time, c.time) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(packed.date, c.date) << c.year << "-" << c.month << "-" << c.day;
  }
}

class DosSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    tree.dir("c/Sub/Deeper");
    tree.dir("c/.git");
    // Each file gets five bytes, the size FoundRecordFields expects. The names mix cases and
    // extensions so that matching and order can be told apart.
    for (const char* name : {"scene.pov", "SCENE2.Pov", "scene.pov.bak", "README", ".hidden.pov"})
      tree.file(std::string("c/") + name, "12345");
    tree.file("c/Sub/a.pov", "abc");
    // One host file whose name contains a backslash, which a DOS path would read as a separator;
    // no search may deliver it.
    tree.file("c/back\\slash.pov");
  }
  // Only c is mapped, so whatever a test creates beside it in the tree lies outside the drive.
  pc::MachineConfig config() { return dos_config({{'C', tree.path("c")}}, tree.path("c")); }

  struct Row {
    std::string name;
    int attrib;
  };
  static std::vector<Row> search(const char* pattern, int attrib) {
    std::vector<Row> rows;
    lmd::ffblk block{};
    // Both calls return 0 while there is an answer, so a failed findfirst gives an empty result.
    // The same block must go back to findnext, as it identifies the search.
    for (int done = lmd::findfirst(pattern, &block, attrib); done == 0;
         done = lmd::findnext(&block))
      rows.push_back({block.ff_name, static_cast<unsigned char>(block.ff_attrib)});
    return rows;
  }
  static std::vector<std::string> names(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& row : rows) out.push_back(row.name);
    return out;
  }

  HostTree tree;
};

TEST_F(DosSearchTest, AttributesSelectWhatIsDelivered) {
  pc::MachineScope scope(config());
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    int attrib;
    Names expected;
  };
  // Normal files come whatever the bits; 0x10 adds directories and 0x02 adds hidden entries. An
  // entry that is both, such as .git, needs 0x12. Capitals sort before small letters, hence
  // README, SCENE2.Pov and Sub ahead of scene.pov.
  const Case cases[] = {
      {"*", 0x10, {"README", "SCENE2.Pov", "Sub", "scene.pov", "scene.pov.bak"}},
      {"*.*", 0x20, {"README", "SCENE2.Pov", "scene.pov", "scene.pov.bak"}},
      {"*.POV", 0x20, {"SCENE2.Pov", "scene.pov"}},
      {"*.POV", 0x21, {"SCENE2.Pov", "scene.pov"}},  // read-only and archive bits select nothing
      {"*.POV", 0x02, {".hidden.pov", "SCENE2.Pov", "scene.pov"}},
      {"*",
       0x12,
       {".git", ".hidden.pov", "README", "SCENE2.Pov", "Sub", "scene.pov", "scene.pov.bak"}},
      {"C:\\SUB\\*.*", 0x10, {".", "..", "Deeper", "a.pov"}},
      {"\\sub\\*.POV", 0x20, {"a.pov"}},
      {"sub", 0x10, {"Sub"}},
      {"sub", 0x20, {}},
      {"*.TGA", 0x10, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names(search(c.pattern, c.attrib)), c.expected)
        << c.pattern << " attrib " << c.attrib;
}

TEST_F(DosSearchTest, DotEntriesComeFirstInSubDirectoriesOnly) {
  pc::MachineScope scope(config());
  std::vector<Row> root = search("*", 0x10);
  // The root has .git and .hidden.pov too, but 0x10 does not ask for hidden entries, so any
  // leading dot here would be a wrongly listed . or .. entry.
  for (const Row& row : root) EXPECT_NE(row.name.front(), '.') << row.name;
  ASSERT_EQ(lmd::chdir("SUB\\DEEPER"), 0);
  std::vector<Row> deeper = search("*.*", 0x10);
  ASSERT_EQ(deeper.size(), 2u) << "an empty sub-directory still has . and ..";
  EXPECT_EQ(deeper[0].name, ".");
  EXPECT_EQ(deeper[1].name, "..");
  EXPECT_EQ(deeper[0].attrib, 0x10);
  EXPECT_EQ(deeper[1].attrib, 0x10);
  // The dot entries count as directories, so without 0x10 they vanish as well.
  EXPECT_TRUE(search("*.*", 0x20).empty());
}

TEST_F(DosSearchTest, FoundRecordFields) {
  tree.chmod("c/README", 0444);
  std::tm local{};
  local.tm_year = 2021 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 30;
  local.tm_isdst = -1;
  utimbuf stamp{std::mktime(&local), std::mktime(&local)};
  ASSERT_EQ(utime(tree.path("c/scene.pov").c_str(), &stamp), 0);
  pc::MachineScope scope(config());
  struct Case {
    const char* name;
    int attrib;
    long size;
  };
  // Plain files carry the archive bit 0x20, to which read-only adds 1 and a leading dot adds 2.
  // Directories have no archive bit and report size 0.
  const Case cases[] = {
      {"scene.pov", 0x20, 5}, {"README", 0x21, 5}, {".hidden.pov", 0x22, 5},
      {"Sub", 0x10, 0},       {".git", 0x12, 0},
  };
  for (const Case& c : cases) {
    lmd::ffblk block{};
    // 0x16 asks for directories, system and hidden entries together, so one call can find every
    // row.
    ASSERT_EQ(lmd::findfirst(c.name, &block, 0x16), 0) << c.name;
    EXPECT_STREQ(block.ff_name, c.name);
    EXPECT_EQ(static_cast<unsigned char>(block.ff_attrib), c.attrib) << c.name;
    EXPECT_EQ(block.ff_fsize, c.size) << c.name;
  }
  lmd::ffblk block{};
  ASSERT_EQ(lmd::findfirst("SCENE.POV", &block, 0), 0);
  EXPECT_EQ(block.ff_ftime, (13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(block.ff_fdate, (41 << 9) | (6 << 5) | 15);
}

// A search reads only what it must to choose its answers: the read-only bit, size and time
// are read from the entry when the program first reads one of them, once, so that every
// field of an answer comes from the same look; a copy of the record reads the same, also
// after the search ended. A record whose search newer ones pushed out reads zeros.
TEST_F(DosSearchTest, DetailsAreReadWhenTheProgramFirstReadsThem) {
  pc::MachineScope scope(config());
  lmd::ffblk block{};
  ASSERT_EQ(lmd::findfirst("SCENE.POV", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "scene.pov");
  // Testing the directory bit must not count as the first look at the details: had it done so, the
  // size below would be the original 5, not 9.
  EXPECT_EQ(block.ff_attrib & lmd::FA_DIREC, 0);
  tree.file("c/scene.pov", "123456789");
  tree.chmod("c/scene.pov", 0444);
  EXPECT_EQ(block.ff_fsize, 9L) << "read when the program reads it, not at the search";
  // The file must be writable again before it can be rewritten. The size and mode now differ from
  // what the first look saw, so the old 9 and 0x21 prove that the details were kept.
  tree.chmod("c/scene.pov", 0644);
  tree.file("c/scene.pov", "123456789012");
  EXPECT_EQ(static_cast<unsigned char>(block.ff_attrib), 0x21) << "from the same look";
  EXPECT_EQ(block.ff_fsize, 9L);
  lmd::ffblk copy = block;
  EXPECT_EQ(lmd::findnext(&block), -1);
  EXPECT_EQ(block.ff_fsize, 9L) << "after the search ended";
  EXPECT_EQ(copy.ff_fsize, 9L);
  EXPECT_EQ(copy.ff_attrib & lmd::FA_RDONLY, lmd::FA_RDONLY);

  lmd::ffblk unread{};
  ASSERT_EQ(lmd::findfirst("README", &unread, 0), 0);
  EXPECT_EQ(lmd::findnext(&unread), -1);
  // Each newer search takes a slot, so this many push out the search of unread before its details
  // were ever read; its size then reads 0 instead of 5.
  for (size_t i = 0; i < pc::DosSearches::SLOTS; ++i) {
    lmd::ffblk newer{};
    ASSERT_EQ(lmd::findfirst("*.*", &newer, 0x20), 0);
  }
  EXPECT_EQ(unread.ff_fsize, 0L) << "its search is gone";
  EXPECT_EQ(static_cast<unsigned char>(unread.ff_attrib), 0x20);
}

TEST_F(DosSearchTest, NamesTheProgramCannotHoldOrSpellAreLeftOut) {
  std::string longest(255, 'n');
  tree.file("c/Sub/" + longest);
  pc::MachineScope scope(config());
  EXPECT_EQ(names(search("Sub\\N*", 0x20)), std::vector<std::string>{longest})
      << "a name of 255 bytes fills ff_name with its NUL";
  for (const Row& row : search("*.*", 0x12)) EXPECT_NE(row.name, "back\\slash.pov");
  tree.dir("c/a:old");  // would read as drive A: when opened
  for (const Row& row : search("*.*", 0x10)) EXPECT_NE(row.name, "a:old");

  pc::HostListing listing(tree.path("c"));
  std::vector<pc::SearchHit> hits;
  // The limit of 9 counts characters without the NUL: scene.pov just fits, while SCENE2.Pov with
  // 10 is skipped. a:old is short enough but still left out for its colon.
  ASSERT_TRUE(pc::collect_search(listing, pc::SearchPlace::Root, "*.*", 0x10, 9, hits));
  std::vector<std::string> short_names;
  // A hit holds only an index into the listing, so the listing must outlive the hits.
  for (const pc::SearchHit& hit : hits) short_names.push_back(listing.name(hit.index));
  EXPECT_EQ(short_names, (std::vector<std::string>{"README", "Sub", "scene.pov"}))
      << "names longer than the record holds are skipped";
}

TEST_F(DosSearchTest, LinksAreListedAsWhatTheyLeadTo) {
  tree.dir("outside");
  ASSERT_EQ(symlink("Sub", tree.path("c/to_sub").c_str()), 0);
  ASSERT_EQ(symlink("scene.pov", tree.path("c/to_scene.pov").c_str()), 0);
  ASSERT_EQ(symlink("README", tree.path("c/to_readme.pov").c_str()), 0);
  // The target does not exist, so this link must be missing from the *.POV answers below.
  ASSERT_EQ(symlink("nothing.pov", tree.path("c/gone.pov").c_str()), 0);
  ASSERT_EQ(symlink(tree.path("outside").c_str(), tree.path("c/out").c_str()), 0);
  // Opening a FIFO for reading waits for a writer, so a search that opened its entries would hang
  // here. It is expected as a plain file.
  ASSERT_EQ(mkfifo(tree.path("c/pipe.pov").c_str(), 0644), 0);
  tree.chmod("c/README", 0444);
  tree.chmod("c/Sub/Deeper", 0555);
  pc::MachineScope scope(config());
  struct Case {
    const char* pattern;
    int attrib;
    std::vector<Row> expected;
  };
  // A link takes its target's attributes: to_readme.pov is 0x21 because README was made read-only.
  // TO_* has no extension field, so it finds to_sub but not to_scene.pov, and without 0x10 nothing
  // is left.
  const Case cases[] = {
      {"*.POV",
       0x20,
       {{"SCENE2.Pov", 0x20},
        {"pipe.pov", 0x20},
        {"scene.pov", 0x20},
        {"to_readme.pov", 0x21},
        {"to_scene.pov", 0x20}}},
      {"TO_*", 0x10, {{"to_sub", 0x10}}},
      {"TO_*", 0x00, {}},
      {"OUT", 0x10, {}},  // cannot be entered: it leads out of the drive
      {"SUB\\*.*", 0x10, {{".", 0x10}, {"..", 0x10}, {"Deeper", 0x11}, {"a.pov", 0x20}}},
  };
  for (const Case& c : cases) {
    std::vector<Row> rows = search(c.pattern, c.attrib);
    // Stops on a differing count, so the loop below cannot index past the end of either vector.
    ASSERT_EQ(rows.size(), c.expected.size()) << c.pattern << " attrib " << c.attrib;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].name, c.expected[i].name) << c.pattern;
      EXPECT_EQ(rows[i].attrib, c.expected[i].attrib) << c.pattern << " " << rows[i].name;
    }
  }
}

TEST_F(DosSearchTest, RecordsThatOutliveTheirSearch) {
  pc::MachineScope scope(config());
  lmd::ffblk done{};
  ASSERT_EQ(lmd::findfirst("README", &done, 0), 0);
  EXPECT_EQ(lmd::findnext(&done), -1);
  EXPECT_EQ(lmd::findnext(&done), -1) << "an ended search stays ended";

  lmd::ffblk never;
  // Non-zero filler imitates a record left uninitialised, which findnext must refuse rather than
  // take for a running search.
  std::memset(&never, 0x5A, sizeof never);
  EXPECT_EQ(lmd::findnext(&never), -1) << "a record no findfirst filled";

  lmd::ffblk failed{};
  EXPECT_EQ(lmd::findfirst("*.TGA", &failed, 0x20), -1);
  EXPECT_EQ(lmd::findnext(&failed), -1);
  EXPECT_EQ(lmd::findfirst("\\NONE\\*.*", &failed, 0x20), -1);
  // Read straight after the failing call: the missing directory, not the earlier unmatched mask,
  // is what reports PathNotFound.
  EXPECT_EQ(scope->drives().last_error(), pc::DosError::PathNotFound);

  // One search more than there are slots: the oldest is dropped, the newer ones go on.
  std::vector<lmd::ffblk> blocks(pc::DosSearches::SLOTS + 1);
  for (lmd::ffblk& block : blocks) ASSERT_EQ(lmd::findfirst("*.*", &block, 0x20), 0);
  EXPECT_EQ(lmd::findnext(&blocks[0]), -1);
  // Every findfirst delivered README, so the next answer in byte order is SCENE2.Pov. Each
  // surviving search keeps its own position.
  for (size_t i = 1; i < blocks.size(); ++i) {
    ASSERT_EQ(lmd::findnext(&blocks[i]), 0) << i;
    EXPECT_STREQ(blocks[i].ff_name, "SCENE2.Pov") << i;
  }
}

TEST_F(DosSearchTest, ResultsFollowTheHostInByteOrder) {
  for (const char* name : {"b.pov", "B.POV", "a.pov", "_x.pov", "0.pov"})
    tree.file(std::string("c/Sub/") + name);
  pc::MachineScope scope(config());
  // Order goes by byte value: 0 is 0x30, B 0x42, _ 0x5F, a 0x61 and b 0x62. B.POV and b.pov are
  // both listed although a mask treats them alike, which needs a host file system that tells case
  // apart.
  EXPECT_EQ(names(search("SUB\\*.POV", 0x20)),
            (std::vector<std::string>{"0.pov", "B.POV", "_x.pov", "a.pov", "b.pov"}));
}

}  // namespace
