/*
 * Pairs single INI lines with a verdict and the exact options expected from them, as plain data
 * that tests can loop over. The rows run from taken through left out to refused, and only taken
 * ones carry options.
 */
#pragma once
// Lines of a scene's own INI file and what the adapter does with each: the table that the
// adapter's reader and the real POV-Ray are both held to.
#include <string>
#include <vector>

namespace lmd_test {

// In the table, left_out covers well-formed settings that are dropped, such as Width=640, while
// refused covers unknown keys, malformed lines and bad values, such as Final_Frame=abc.
enum class Verdict { taken, left_out, refused };

struct LineCase {
  const char* line;
  Verdict verdict;
  // One entry for each option, in order: "+kff3 +kfi2" gives two. Blank and comment lines are
  // taken yet give none.
  std::vector<std::string> options;  // what goes to POV-Ray when taken
};

inline const std::vector<LineCase>& line_cases() {
  // Built on the first call and shared from then on, so the returned reference stays valid between
  // calls. Taken keys are expected in one spelling without blanks around the equals sign:
  // "final_frame = 24" becomes "Final_Frame=24". A semicolon starts a comment except inside
  // quotes, so "Final_Frame=3;x" keeps 3 but "inc;more" in quotes stays whole.
  static const std::vector<LineCase> cases = {
      {"Final_Frame=24", Verdict::taken, {"Final_Frame=24"}},
      {"final_frame = 24", Verdict::taken, {"Final_Frame=24"}},
      {"\tInitial_Frame=2 ; the first", Verdict::taken, {"Initial_Frame=2"}},
      {"Final_Frame=3;x", Verdict::taken, {"Final_Frame=3"}},
      {"Final_Frame=\"3\"", Verdict::taken, {"Final_Frame=\"3\""}},
      {"Initial_Clock=0.25", Verdict::taken, {"Initial_Clock=0.25"}},
      {"Cyclic_Animation=on", Verdict::taken, {"Cyclic_Animation=on"}},
      {"Declare=Speed=2", Verdict::taken, {"Declare=Speed=2"}},
      {"Library_Path=\"inc;more\"", Verdict::taken, {"Library_Path=\"inc;more\""}},
      {"Library_Path=", Verdict::taken, {"Library_Path="}},
      {"+kff3 +kfi2", Verdict::taken, {"+kff3", "+kfi2"}},
      {"+wt2", Verdict::taken, {"+wt2"}},
      {"; a comment", Verdict::taken, {}},
      {"# a comment too", Verdict::taken, {}},
      {"   ", Verdict::taken, {}},
      {"Width=640", Verdict::left_out, {}},
      {"Antialias_Threshold=0.3", Verdict::left_out, {}},
      {"Output_File_Name=other.tga", Verdict::left_out, {}},
      {"Pause_When_Done=on", Verdict::left_out, {}},
      {"Continue_Trace=off", Verdict::left_out, {}},
      {"+w640", Verdict::left_out, {}},
      {"+a0.3", Verdict::left_out, {}},
      {"-d", Verdict::left_out, {}},
      {"Pre_Scene_Command=touch ran", Verdict::left_out, {}},
      {"Post_Frame_Command=touch ran", Verdict::left_out, {}},
      {"Fatal_Error_Return=q", Verdict::left_out, {}},
      {"User_Abort_Command=rm -rf x", Verdict::left_out, {}},
      {"Include_Ini=other.ini", Verdict::left_out, {}},
      {"Bogus_Key=1", Verdict::refused, {}},
      {"just words", Verdict::refused, {}},
      {"Final_Frame", Verdict::refused, {}},
      {"Final_Frame=abc", Verdict::refused, {}},
      {"Final_Frame =", Verdict::refused, {}},
      {"Final Frame=3", Verdict::refused, {}},
      {"Final_Frame:3", Verdict::refused, {}},
      {"Final_Frame=3,", Verdict::refused, {}},
      {"Initial_Clock=abc", Verdict::refused, {}},
      {"Work_Threads=many", Verdict::refused, {}},
      {"=5", Verdict::refused, {}},
  };
  return cases;
}

}  // namespace lmd_test
