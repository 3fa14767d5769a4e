// One POV-Ray word taken apart: each case parses a word, checks its sign, letter and value,
// and makes the word again, which must be the word as it came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/povray_switch.h"

namespace {

using adapter::parse_switch;
using adapter::PovraySwitch;

TEST(PovraySwitchTest, EachWordIsTakenApartAndMadeAgainAsItCame) {
  struct Case {
    const char* word;
    char sign;  // '\0': a plain word
    char letter;
    const char* value;
  };
  const Case cases[] = {
      {"+W640", '+', 'w', "640"},
      {"-d", '-', 'd', ""},
      {"+fc", '+', 'f', "c"},
      {"+FC", '+', 'f', "C"},  // the letter in either case, the value as written
      {"+o-", '+', 'o', "-"},  // to standard output
      {"+iMY SCENE.POV", '+', 'i', "MY SCENE.POV"},
      {"+i-x+y.pov", '+', 'i', "-x+y.pov"},  // signs inside a name are the name's
      {"-I../a b/+c", '-', 'i', "../a b/+c"},
      {"++x", '+', '+', "x"},  // no letter POV-Ray has, but a switch all the same
      {"+", '\0', '\0', "+"},  // a lone sign is no switch
      {"-", '\0', '\0', "-"},
      {"", '\0', '\0', ""},
      {"scene.ini", '\0', '\0', "scene.ini"},
      {"i+w", '\0', '\0', "i+w"},  // a sign later in the word makes no switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const PovraySwitch parsed = parse_switch(c.word);
    EXPECT_EQ(parsed.is_switch(), c.sign != '\0');
    EXPECT_EQ(parsed.sign, c.sign);
    EXPECT_EQ(parsed.letter(), c.letter);
    EXPECT_EQ(parsed.value, c.value);
    EXPECT_EQ(parsed.on(), c.sign == '+');
    EXPECT_EQ(parsed.word(), c.word);
  }
}

TEST(PovraySwitchTest, LettersAndNamesMatchInEitherCase) {
  EXPECT_TRUE(parse_switch("+D").alone('d'));
  EXPECT_TRUE(parse_switch("-c").alone('c'));
  EXPECT_FALSE(parse_switch("+c2").alone('c'));   // a value: not the switch alone
  EXPECT_FALSE(parse_switch("c").alone('c'));     // a plain word has no letter
  EXPECT_FALSE(parse_switch("+").alone('\0'));    // nor has a lone sign
  EXPECT_TRUE(parse_switch("+WT4").names("wt"));  // the threads, not a width
  EXPECT_TRUE(parse_switch("+wT").names("wt"));
  EXPECT_FALSE(parse_switch("+w640").names("wt"));
  EXPECT_FALSE(parse_switch("+w").names("wt"));  // shorter than the name
  EXPECT_FALSE(parse_switch("wt4").names("wt"));
  EXPECT_TRUE(parse_switch("+w640").names("w"));
}

TEST(PovraySwitchTest, TheLastSwitchOfALetterCountsAsForPovRay) {
  const std::vector<PovraySwitch> switches =
      adapter::parse_switches({"+d", "scene.ini", "+W320", "-D", "+w640", "+ifirst.pov"});
  const PovraySwitch* display = adapter::last_switch(switches, 'd');
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->word(), "-D");
  ASSERT_NE(adapter::last_switch(switches, 'w'), nullptr);
  EXPECT_EQ(adapter::last_switch(switches, 'w')->value, "640");
  EXPECT_EQ(adapter::last_switch(switches, 'o'), nullptr);
  EXPECT_EQ(adapter::last_switch(switches, '\0'), nullptr);  // plain words are no switch
  EXPECT_EQ(adapter::switch_words(switches),
            (std::vector<std::string>{"+d", "scene.ini", "+W320", "-D", "+w640", "+ifirst.pov"}));
}

TEST(PovraySwitchTest, TheSceneIsTheLastInputSwitchWithAName) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(adapter::scene_argument(Words{"+ia.pov", "-Ib.pov", "+i", "c.pov"}), "b.pov");
  EXPECT_EQ(adapter::scene_argument(Words{"+w64", "i.pov"}), "");
}

}  // namespace
