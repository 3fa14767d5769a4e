// Whether a render is spread, from the costs of earlier renders kept in the user's cache:
// the built adapter with the real POV-Ray and GNU parallel on this machine alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/spread_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::expect_same_pixels;

// Each test runs the adapter several times on one scene with one cache directory, so the costs one
// run records decide where the next one renders. The adapter's error output tells which way it
// went, and the record file shows what was kept. The order of the renders within a test therefore
// matters.
constexpr const char* OPTIONS = " +iOWN.POV +oOWN.TGA +w640 +h480 -a +q9 +ft -v -d +b30 -p +x";
constexpr const char* SPREAD_LINE = "rendering 640x480 in ";
// Stops before the estimated time, which varies from run to run.
constexpr const char* KEPT_HERE_LINE =
    "not spread over LMD_RENDER_HOSTS: 640x480 would take about ";

class RenderCostsTest : public lmd_test::SpreadRenderTest {
 protected:
  void SetUp() override {
    SpreadRenderTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be asked for here.
    if (IsSkipped()) return;
    write_own_scene("OWN.POV");
    // Keeps the records of the user's own renders out of the decision, and these out of the user's
    // cache.
    variables.push_back("XDG_CACHE_HOME=" + cache().string());
    spread_setting = "auto";
  }

  fs::path cache() const { return drive.root() / "cache"; }
  std::string records() const {
    return lmd_test::read_bytes(cache() / "lumidesk" / "spread-costs");
  }

  static bool says(const lmd_test::ChildOutcome& outcome, const std::string& line) {
    return outcome.error_output.find(line) != std::string::npos;
  }
};

TEST_F(RenderCostsTest, SlowAFirstRenderSpreadsAndWhatItCostKeepsTheNextHere) {
  lmd_test::ChildOutcome first = render(OPTIONS, "2/:");
  ASSERT_TRUE(first.exited(0)) << first;
  EXPECT_TRUE(says(first, SPREAD_LINE)) << "no record yet: the size decides\n" << first;
  // The leading newline matches the word only at the start of a line.
  EXPECT_NE(records().find("\nscene "), std::string::npos) << records();
  EXPECT_NE(records().find("\nhosts "), std::string::npos) << records();

  // Without this, the comparison below could pass on the first render's picture.
  fs::remove(work / "OWN.TGA");
  lmd_test::ChildOutcome second = render(OPTIONS, "2/:");
  ASSERT_TRUE(second.exited(0)) << second;
  EXPECT_TRUE(says(second, KEPT_HERE_LINE)) << second;
  EXPECT_TRUE(says(second,
                   " here, from the costs of earlier renders (LMD_SPREAD=always spreads "
                   "it); rendering here"))
      << second;
  EXPECT_FALSE(says(second, SPREAD_LINE)) << second;
  expect_same_pixels(picture(work / "OWN.TGA"), single_render("OWN.POV", 640, 480));

  // The records still speak for rendering here; the setting overrides them.
  spread_setting = "always";
  lmd_test::ChildOutcome forced = render(OPTIONS, "2/:");
  ASSERT_TRUE(forced.exited(0)) << forced;
  EXPECT_TRUE(says(forced, SPREAD_LINE)) << forced;
  expect_nothing_left();
}

TEST_F(RenderCostsTest, SlowARenderHereIsRecordedForTheNextDecision) {
  // With no hosts given, only the scene's cost can be recorded.
  lmd_test::ChildOutcome here = render(OPTIONS, "");
  ASSERT_TRUE(here.exited(0)) << here;
  EXPECT_NE(records().find("\nscene "), std::string::npos) << records();
  EXPECT_EQ(records().find("\nhosts "), std::string::npos) << records();

  lmd_test::ChildOutcome kept = render(OPTIONS, "2/:");
  ASSERT_TRUE(kept.exited(0)) << kept;
  EXPECT_TRUE(says(kept, KEPT_HERE_LINE)) << kept;

  // Without records the size alone would spread this picture, as in the test above, so only the
  // setting can keep it here.
  fs::remove_all(cache());
  spread_setting = "never";
  lmd_test::ChildOutcome never = render(OPTIONS, "2/:");
  ASSERT_TRUE(never.exited(0)) << never;
  EXPECT_TRUE(says(never,
                   "not spread over LMD_RENDER_HOSTS: LMD_SPREAD=never renders every "
                   "picture here; rendering here"))
      << never;
}

}  // namespace
