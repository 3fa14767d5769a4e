// Long names in a row or field: head, mark and tail, the extension kept, and in a list a
// split for each name at which it differs from the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "shell/widgets/name_shortening.h"

namespace {

using lmd::NAME_MARK;

// NAME_MARK takes one place, so a head of 8 and a tail of 8 make a name of 17.
std::string marked(const std::string& head, const std::string& tail) {
  return head + NAME_MARK + tail;
}

TEST(NameShorteningTest, ALongNameShowsItsHeadAMarkAndItsTail) {
  struct Case {
    const char* name;
    int room;
    // What the row or field must hold, compared whole, so it fixes the split as well as the
    // length.
    std::string shown;
  };
  // With room for 17 the mark leaves 16 places, split 8 and 8. With 7 an even split would give 3
  // and 3, so the head yields one place to fit ".pov" whole: 2 + 1 + 4. With 5 the dot is lost
  // too: 1 + 1 + 3. An extension longer than the tail is cut like other text, and with room for 2
  // the mark is left out.
  const Case cases[] = {
      {"CHESS.POV", 17, "CHESS.POV"},
      {"exactly_17_chars.", 17, "exactly_17_chars."},
      {"meshcam_ortho_demo.pov", 17, marked("meshcam_", "demo.pov")},
      {"NO_DOT_IN_THIS_LONG_NAME", 17, marked("NO_DOT_I", "ONG_NAME")},
      {"\\A_DIRECTORY_NAME_THAT_IS_LONG", 17, marked("\\A_DIREC", "_IS_LONG")},
      {"abcdefghijkl.pov", 7, marked("ab", ".pov")},
      {"abcdefghijkl.pov", 5, marked("a", "pov")},
      {"name.a_very_long_extension", 9, marked("name", "sion")},
      {"abcdef", 2, "ab"},
      {"abcdef", 0, ""},
      {"", 17, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = lmd::shorten_name(c.name, c.room);
    EXPECT_EQ(shown, c.shown) << c.name << " in " << c.room;
    // A negative room cast to size_t would become a huge bound that anything meets, hence the
    // floor of 0.
    EXPECT_LE(shown.size(), static_cast<size_t>(std::max(c.room, 0))) << c.name;
  }
}

// Names from Debian's POV-Ray samples that look alike when cut at one place.
TEST(NameShorteningTest, TheNamesOfAListLookDifferent) {
  // Cut evenly, the ortho, persp and stereo demos of the first list would all read "meshcam_",
  // mark, "demo.pov".
  const std::vector<std::vector<std::string>> lists = {
      {"meshcam_ortho_demo.pov", "meshcam_ortho_demo_uv.pov", "meshcam_persp_compare.pov",
       "meshcam_persp_demo.pov", "meshcam_persp_demo_uv.pov", "meshcam_stereo_demo.pov", "\\.",
       "\\..", "short.pov"},
      {"Squared_XY_righthand_z_up.pov", "Squared_XZ_righthand_y_up.pov", "Squared_plane_XY_2D.pov",
       "Squared_plane_XZ_3D_dark.pov", "Squared_plane_XZ_3D_far.pov",
       "Squared_plane_XZ_3D_near.pov"},
  };
  for (const auto& names : lists) {
    const std::vector<std::string> shown = lmd::shorten_names(names, 17);
    // Fatal, because the loop below indexes shown by the positions of names.
    ASSERT_EQ(shown.size(), names.size());
    // A set drops duplicates, so equal sizes mean that no two shown names are the same.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), names.size())
        << "two names look alike";
    for (size_t i = 0; i < names.size(); ++i) {
      // A name that fits comes back whole, which also covers the entries without an extension.
      if (names[i].size() <= 17) {
        EXPECT_EQ(shown[i], names[i]);
        continue;
      }
      EXPECT_EQ(shown[i].size(), 17u) << names[i];
      EXPECT_EQ(shown[i].substr(shown[i].size() - 4), ".pov") << names[i];
      EXPECT_NE(shown[i].find(NAME_MARK), std::string::npos) << names[i];
    }
  }
  // Alone, a long name takes the even split, as a field shows it.
  EXPECT_EQ(lmd::shorten_names({"meshcam_ortho_demo.pov"}, 17),
            std::vector<std::string>{lmd::shorten_name("meshcam_ortho_demo.pov", 17)});
  // Names that differ only where no split reaches keep the even split.
  const std::string a = "same_head_and_more" + std::string(5, 'a') + "_same_tail_too.pov";
  const std::string b = "same_head_and_more" + std::string(5, 'b') + "_same_tail_too.pov";
  EXPECT_EQ(lmd::shorten_names({a, b}, 17),
            (std::vector<std::string>{lmd::shorten_name(a, 17), lmd::shorten_name(b, 17)}));
}

// Only what the host gives is longer than DOS's names: the fields shorten nothing else.
TEST(NameShorteningTest, NamesAndPathsLongerThanDosOnes) {
  struct Case {
    const char* name;
    bool longer;
  };
  // The limits are 8 characters, one dot and 3 more: "ABCDEFGHI" has 9, "CHESS.POVR" has 4 after
  // the dot and "A.B.C" has a second dot. Lower case and blanks don't count as longer.
  const Case names[] = {
      {"CHESS.POV", false}, {"ABCDEFGH.POV", false}, {"ABCDEFGH", false},     {"A.B", false},
      {"", false},          {"ABCDEFGHI", true},     {"ABCDEFGHI.POV", true}, {"CHESS.POVR", true},
      {"A.B.C", true},      {"chess.pov", false},    {"a scene.pov", false},
  };
  for (const Case& c : names) EXPECT_EQ(lmd::longer_than_dos_name(c.name), c.longer) << c.name;
  // Each directory is judged by itself, wherever it stands; the second path is 31 characters long
  // and still holds no long name.
  const Case paths[] = {
      {"C:\\", false},
      {"C:\\SCENES\\OLD\\ABCDEFGH\\IJKLMNOP", false},
      {"C:\\SCENES\\OLD.DIR", false},
      {"C:\\SCENES\\ABCDEFGHI", true},
      {"C:\\LONG_DIRECTORY\\OLD", true},
      {"D:\\A.B.C", true},
  };
  for (const Case& c : paths) EXPECT_EQ(lmd::holds_long_name(c.name), c.longer) << c.name;
}

TEST(NameShorteningTest, ALongPathShowsItsEndBehindTheMark) {
  struct Case {
    const char* path;
    int room;
    std::string shown;
  };
  // "C:\a_long_directory\x" is exactly 21 characters and stays whole. One more character costs two
  // at the front, since the mark needs a place: mark and the last 20.
  const Case cases[] = {
      {"C:\\WORK", 21, "C:\\WORK"},
      {"C:\\a_long_directory\\x", 21, "C:\\a_long_directory\\x"},
      {"C:\\a_long_directory\\xy", 21, std::string(1, NAME_MARK) + "\\a_long_directory\\xy"},
      {"C:\\projects\\a_directory_with_a_long_name", 21,
       std::string(1, NAME_MARK) + "ory_with_a_long_name"},
      {"C:\\abc", 1, std::string(1, NAME_MARK)},
      {"C:\\abc", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = lmd::shorten_path(c.path, c.room);
    EXPECT_EQ(shown, c.shown) << c.path;
    EXPECT_LE(shown.size(), static_cast<size_t>(c.room)) << c.path;
  }
}

}  // namespace
