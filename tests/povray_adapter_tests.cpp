// The POV-Ray adapter: its translation of the option file as a table, in-process; the
// built `povray` run as a child in a directory of its own, with a stub POV-Ray (LMD_POVRAY)
// that records its arguments (tests/slow/povray_adapter_real_povray_tests.cpp runs it with
// the real POV-Ray of the host).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/dos_names.h"
#include "adapter/option_translation.h"
#include "tests/support/child_process.h"
#include "tests/support/povray_adapter_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using adapter::HostConditions;
using adapter::Translation;
using lmd_test::read_bytes;

using Words = std::vector<std::string>;

// Both the options and the expected arguments of a row go through the adapter's own splitter, so
// the two are compared as word lists and the number of blanks in a row does not matter. The row
// "line ends and tabs separate" checks the splitter itself: tabs, CR LF and empty lines on one
// side must give the same words as single blanks on the other.
Words words(const std::string& text) { return adapter::split_options(text); }

constexpr bool DISPLAY = true;
constexpr bool NO_DISPLAY = false;

// A word with no counterpart is dropped or rewritten in its place, the rest keep their order. In
// the second row +b30 goes, and +d becomes -d because +p would wait at a window that cannot open.
// With -p, as in the row "+d without +p does not wait", the +d stays even without a display.
TEST(PovrayAdapterTranslationTest, SwitchesBecomeTheirPovRay37Form) {
  struct Case {
    const char* name;
    const char* options;
    bool display;
    const char* arguments;  // as POV-Ray gets them, blank-separated
    // Null is a check too: the row then demands that the translation made no note at all.
    const char* note;       // a word of the one note; null: no note
    // Both names are empty when no named file results: under -f, for +o- and for a directory.
    // Otherwise the second is the first with the extension of the type added, unless the name ends
    // in it already. The case of the letters counts: CHESS.TGA becomes CHESS.TGA.tga, while S.tga
    // stays.
    const char* output;     // the chosen name; then the name 3.7 writes
    const char* povray_output;
  };
  // A pattern is filled in from the scene: its file name is cut at the first dot and the pattern's
  // extension put on. For +iSC.D/a.b.pov and +o*.PPM the dot of the directory SC.D does not count,
  // so the name is SC.D/a.PPM, beside the scene, and the picture SC.D/a.PPM.ppm. Under -f the
  // pattern is passed on untouched, since nothing is written.
  const Case cases[] = {
      {"a render with a display",
       " +iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v +d +b30 +c +p +x", DISPLAY,
       "+iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v +d +c +p +x", nullptr, "CHESS.TGA",
       "CHESS.TGA.tga"},
      {"a render without a display",
       " +iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v +d +b30 +c +p +x", NO_DISPLAY,
       "+iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v -d +c +p +x", "DISPLAY", "CHESS.TGA",
       "CHESS.TGA.tga"},
      {"a preview writes no file",
       " +iCHESS.POV +oCHESS.TGA +w320 +h200 -a +q2 -f -v +d +b30 +c +p +x", DISPLAY,
       "+iCHESS.POV +oCHESS.TGA +w320 +h200 -a +q2 -f -v +d +c +p +x", nullptr, "", ""},
      {"no file, so a pattern for its name is harmless",
       " +iSCENE.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x", DISPLAY,
       "+iSCENE.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +c +p +x", nullptr, "", ""},
      {"dump is written as PPM", " +iS.POV +oS.DMP +fd -v +d +b30 +c +p +x", DISPLAY,
       "+iS.POV +oS.DMP +fp -v +d +c +p +x", "dump", "S.DMP", "S.DMP.ppm"},
      {"raw is written as PPM", " +iS.POV +oS.RAW +FR -d", DISPLAY, "+iS.POV +oS.RAW +fp -d", "raw",
       "S.RAW", "S.RAW.ppm"},
      {"dump switched off needs no note", "+iS.POV +oS.DMP -fd", DISPLAY, "+iS.POV +oS.DMP -fp",
       nullptr, "", ""},
      {"a later type wins", "+iS.POV +oS.TGA +fd +ft", DISPLAY, "+iS.POV +oS.TGA +fp +ft", nullptr,
       "S.TGA", "S.TGA.tga"},
      {"buffer sizes go, a lone +b and +bm stay", "+iS.POV +b30 -b8 +B1000 +b +bm2 -f", DISPLAY,
       "+iS.POV +b +bm2 -f", nullptr, "", ""},
      {"a name 3.7 keeps", "+iS.POV +oS.tga +ft", DISPLAY, "+iS.POV +oS.tga +ft", nullptr, "S.tga",
       "S.tga"},
      {"no type: PNG", "+iS.POV +oPICTURE", DISPLAY, "+iS.POV +oPICTURE", nullptr, "PICTURE",
       "PICTURE.png"},
      {"+d without +p does not wait", "+iS.POV +d -p -f", NO_DISPLAY, "+iS.POV +d -p -f", nullptr,
       "", ""},
      {"every +d goes", "+iS.POV +d +d2 +p -f", NO_DISPLAY, "+iS.POV -d -d2 +p -f", "DISPLAY", "",
       ""},
      {"INI settings and other words pass", "+iS.POV Width=64 OTHER.INI -f +UA", DISPLAY,
       "+iS.POV Width=64 OTHER.INI -f +UA", nullptr, "", ""},
      {"line ends and tabs separate", "\t+iS.POV\r\n+w32\n\n+h24 -f\r\n", DISPLAY,
       "+iS.POV +w32 +h24 -f", nullptr, "", ""},
      {"output to standard output", "+iS.POV +o- +ft", DISPLAY, "+iS.POV +o- +ft", nullptr, "", ""},
      {"an output directory: 3.7 names the file", "+iS.POV +oOUT/ +ft", DISPLAY,
       "+iS.POV +oOUT/ +ft", nullptr, "", ""},
      {"a typed scene under a pattern: named as the shell names it",
       "+igrenadine.pov +o*.TGA +ft -d", DISPLAY, "+igrenadine.pov +ogrenadine.TGA +ft -d",
       "pattern", "grenadine.TGA", "grenadine.TGA.tga"},
      {"the first dot of the scene's own name, beside it", "+iSC.D/a.b.pov +o*.PPM +fp", DISPLAY,
       "+iSC.D/a.b.pov +oSC.D/a.PPM +fp", "a.PPM", "SC.D/a.PPM", "SC.D/a.PPM.ppm"},
      {"a pattern under the default type", "+iCHESS.POV +o*.PNG", DISPLAY,
       "+iCHESS.POV +oCHESS.PNG", "CHESS.PNG", "CHESS.PNG", "CHESS.PNG.png"},
  };
  for (const Case& c : cases) {
    // Only the display is given; the question whether a host file has a pattern's name is left at
    // its default. AHostFileNamedLikeAPatternIsAScene sets it.
    Translation t = adapter::translate_options(words(c.options), HostConditions{c.display});
    EXPECT_EQ(t.refusal, "") << c.name;
    EXPECT_EQ(t.arguments(), words(c.arguments)) << c.name;
    if (c.note) {
      // An assertion that ends the test, because the next line reads notes[0], which does not
      // exist in an empty list.
      ASSERT_EQ(t.notes.size(), 1u) << c.name;
      EXPECT_NE(t.notes[0].find(c.note), std::string::npos) << c.name << ": " << t.notes[0];
    } else {
      EXPECT_EQ(t.notes, Words{}) << c.name;
    }
    EXPECT_EQ(t.output_name, c.output) << c.name;
    EXPECT_EQ(t.povray_output_name, c.povray_output) << c.name;
  }
}

// A pattern as the scene is refused even under -f, as there is nothing to render. For the output
// just "*." with a plain extension can be filled in from the scene's name; C*.TGA and *.* cannot,
// so they are refused as well. All rows have a display, which leaves the pattern as the cause.
TEST(PovrayAdapterTranslationTest, WhatPovRayCannotRenderIsRefused) {
  struct Case {
    const char* name;
    const char* options;
    const char* reason;  // a word of the refusal
  };
  const Case cases[] = {
      {"the default settings", " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x",
       "scene"},
      {"a pattern typed as the scene", "+iCH?SS.POV +oCHESS.TGA -f", "scene"},
      {"a pattern that is no mere extension", "+iCHESS.POV +oC*.TGA +ft", "output name"},
      {"a pattern for the extension too", "+iCHESS.POV +o*.* +ft", "output name"},
  };
  for (const Case& c : cases) {
    Translation t = adapter::translate_options(words(c.options), HostConditions{DISPLAY});
    EXPECT_NE(t.refusal.find(c.reason), std::string::npos) << c.name << ": " << t.refusal;
    // The program prints a refusal as one line, and its tests count the line ends, so the text
    // must not hold one of its own.
    EXPECT_EQ(t.refusal.find('\n'), std::string::npos) << c.name;
  }
}

TEST(PovrayAdapterTranslationTest, AHostFileNamedLikeAPatternIsAScene) {
  HostConditions host{DISPLAY};
  host.names_a_file = [](std::string_view name) { return name == "a?b.POV"; };
  Translation t = adapter::translate_options(words("+ia?b.POV +o*.TGA +ft"), host);
  EXPECT_EQ(t.refusal, "");
  EXPECT_EQ(t.output_name, "a?b.TGA");
  EXPECT_EQ(t.state_name, "a?b.TGA.pov-state");
  t = adapter::translate_options(words("+ia*b.POV +oX.TGA +ft"), host);
  EXPECT_NE(t.refusal.find("scene"), std::string::npos) << t.refusal;
}

TEST(PovrayAdapterNamesTest, SceneAndOutputNamesAreLookedUpAndNothingElse) {
  std::vector<std::string> asked;
  adapter::HostNameLookup lookup = [&](std::string_view name, adapter::NameUse use) {
    asked.push_back((use == adapter::NameUse::Scene ? "scene " : "output ") + std::string(name));
    if (name == "C:\\SCENES\\CHESS.POV") return std::optional<std::string>("/dos/SCENES/CHESS.POV");
    if (name == "..\\OUT.TGA") return std::optional<std::string>("/dos/OUT.TGA");
    // No answer means that the word stays as typed, which is how -iKEPT.POV comes through although
    // it was asked about.
    return std::optional<std::string>();
  };
  Words options = adapter::with_host_names(
      words("+iC:\\SCENES\\CHESS.POV +o..\\OUT.TGA +w320 -iKEPT.POV +o- Input_File_Name=X.POV "
            "+I +fd"),
      lookup);
  EXPECT_EQ(options, words("+i/dos/SCENES/CHESS.POV +o/dos/OUT.TGA +w320 -iKEPT.POV +o- "
                           "Input_File_Name=X.POV +I +fd"));
  EXPECT_EQ(asked, Words({"scene C:\\SCENES\\CHESS.POV", "output ..\\OUT.TGA", "scene KEPT.POV"}));
}

using lmd_test::PovrayAdapterProgramTest;

// The stub writes one argument a line, so words that were joined or split on the way would show.
// The child has no display: +d arrives as -d, +b30 is gone, and the one line on standard error is
// the note about DISPLAY.
TEST_F(PovrayAdapterProgramTest, TheOptionFileIsFoundInAnyCaseAndPassedAsSeparateArguments) {
  lmd_test::ChildOutcome outcome =
      run_stub(" +iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v +d +b30 +c +p +x");
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  // The picture is written under a hidden name beside it until it is whole.
  EXPECT_EQ(stub_arguments(), "+iCHESS.POV\n+o" + (drive.work() / ".CHESS.TGA.lmd-new").string() +
                                  "\n+w320\n+h200\n+a0.3\n+q9\n+ft\n-v\n-d\n+c\n+p\n+x\n");
  EXPECT_NE(outcome.error_output.find("DISPLAY"), std::string::npos) << outcome;
  EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
      << outcome;
}

// Under the batch runner the shell's note in the session decides: the option file it
// wrote for this round is rendered once, any other (one left from before) never.
TEST_F(PovrayAdapterProgramTest, UnderASessionOnlyTheOptionFileOfThisRoundIsRendered) {
  const fs::path session = drive.root() / "session";
  const std::string this_round = (drive.work() / "LMD.CFG").string();
  struct Case {
    const char* name;
    std::string note;  // the session's option-file line, or nothing
    bool rendered;
  };
  const Case cases[] = {
      {"no shell has run in the session", "", true},
      {"the shell wrote this file", "option-file=" + this_round + "\n", true},
      {"the shell wrote none", "option-file=\n", false},
      {"the shell wrote another", "option-file=" + (drive.root() / "LMD.CFG").string() + "\n",
       false},
  };
  for (const Case& c : cases) {
    // The stub's record of the row before must go first, or a refused row would look as if it had
    // been rendered.
    fs::remove(drive.work() / "ARGS");
    // Written anew for each row, because the adapter changes the note when it runs.
    std::ofstream(session, std::ios::binary) << "LMD-SESSION 1\ncurrent=C\n" << c.note;
    lmd_test::ChildOutcome outcome = run_stub("+iS.POV -f -d", {"LMD_SESSION=" + session.string()});
    EXPECT_TRUE(outcome.exited(c.rendered ? 0 : 1)) << c.name << ": " << outcome;
    EXPECT_EQ(fs::exists(drive.work() / "ARGS"), c.rendered) << c.name;
    if (!c.rendered) {
      EXPECT_NE(outcome.error_output.find("not written by the shell for this render"),
                std::string::npos)
          << c.name << ": " << outcome;
      EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
          << c.name << ": " << outcome;
    }
    // The adapter empties the note, whether it rendered or refused. That is what makes the file
    // good for one render: a second run in the same round finds "option-file=" with no name and
    // ends as in the row "the shell wrote none".
    std::string after = read_bytes(session);
    if (!c.note.empty()) {
      EXPECT_NE(after.find("option-file=\n"), std::string::npos)
          << c.name << ": taken out: " << after;
    }
  }
}

// A POV-Ray that dies of a signal is told as a shell tells it, by 128 plus the signal's number:
// 128 + 15 = 143 for TERM and 128 + 11 = 139 for SEGV. The adapter itself must exit with that code
// and not die of the signal.
TEST_F(PovrayAdapterProgramTest, PovRaysExitCodeIsTheAdapters) {
  struct Case {
    std::string variable;
    int code;
  };
  const Case cases[] = {{"STUB_EXIT=0", 0},        {"STUB_EXIT=1", 1},
                        {"STUB_EXIT=2", 2},        {"STUB_EXIT=255", 255},
                        {"STUB_SIGNAL=TERM", 143}, {"STUB_SIGNAL=SEGV", 139}};
  for (const Case& c : cases) {
    lmd_test::ChildOutcome outcome = run_stub("+iS.POV -f -d", {c.variable});
    EXPECT_TRUE(outcome.exited(c.code)) << c.variable << ": " << outcome;
  }
}

// Under nohup, or as a background job, POV-Ray must not die of the hangup or the
// interrupt its starter chose to ignore: it ignores what the starter ignores.
TEST_F(PovrayAdapterProgramTest, SignalsIgnoredByItsStarterStayIgnoredForPovRay) {
  // Linux gives the ignored signals of a process as a hexadecimal mask in its status file. $$ is
  // the shell that runs the line, not the sed it starts. The starter and the stub both use this
  // text, so their two results can be compared as they are.
  const std::string ignored_mask = "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status";
  fs::path stub = drive.root() / "stub" / "ignores";
  std::ofstream(stub) << "#!/bin/sh\n" << ignored_mask << " > POVRAY\n";
  fs::permissions(stub, fs::perms::owner_all);
  std::ofstream(drive.work() / "LMD.CFG") << "+iS.POV -f -d";
  struct Case {
    const char* ignored;  // by the starter, as trap names them
    // HUP is signal 1 and so bit 0; HUP, INT, QUIT and TERM (1, 2, 3 and 15) together give 1 + 2 +
    // 4 + 0x4000 = 0x4007.
    uint64_t bits;        // bit N-1 for signal N
  };
  const Case cases[] = {
      {"", 0},
      {"HUP", 1u << (SIGHUP - 1)},
      {"HUP INT QUIT TERM",
       1u << (SIGHUP - 1) | 1u << (SIGINT - 1) | 1u << (SIGQUIT - 1) | 1u << (SIGTERM - 1)},
  };
  for (const Case& c : cases) {
    // An empty action makes the shell ignore the signals, and ignored signals stay ignored through
    // exec. The first row sets no trap and shows the plain case.
    std::string trap = *c.ignored ? std::string("trap '' ") + c.ignored + "; " : "";
    lmd_test::ChildOptions options;
    // After -c and its script, sh takes the next word as $0 and the rest as $@. So exec puts the
    // adapter in the shell's place, with lmd.cfg as its argument, after the shell has written its
    // own mask to STARTER.
    options.argv = {"/bin/sh", "-c", trap + ignored_mask + " > STARTER; exec \"$0\" \"$@\"",
                    lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    options.variables = {"LMD_POVRAY=" + stub.string()};
    options.directory = drive.work();
    options.errors = drive.root() / "stderr.txt";
    lmd_test::ChildProcess adapter(options);
    lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(60));
    EXPECT_TRUE(outcome.exited(0)) << c.ignored << ": " << outcome;
    std::string starter = read_bytes(drive.work() / "STARTER");
    ASSERT_FALSE(starter.empty()) << c.ignored;
    // Compared by the row's bits alone, since the process that runs the tests may ignore other
    // signals too.
    EXPECT_EQ(std::stoull(starter, nullptr, 16) & c.bits, c.bits) << c.ignored;
    // The whole mask must agree, so the adapter may neither drop an ignored signal nor hand on one
    // that it ignores for itself.
    EXPECT_EQ(read_bytes(drive.work() / "POVRAY"), starter) << c.ignored;
  }
}

// The lower-case arguments name DIR.CFG and FIFO.CFG by the search in any case, so the adapter
// does find something there and must turn it down for what it is. The last row gives no argument
// at all.
TEST_F(PovrayAdapterProgramTest, AMissingOrUnreadableOptionFileIsOneLineAndCodeOne) {
  std::string stub = "LMD_POVRAY=" + stub_.string();
  fs::create_directory(drive.work() / "DIR.CFG");
  // Opening a FIFO for reading waits until someone writes to it, and nobody does here. An adapter
  // that simply opened it would hang instead of ending with code 1.
  ASSERT_EQ(mkfifo((drive.work() / "FIFO.CFG").c_str(), 0644), 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"lmd.cfg"},
                                               {"dir.cfg"},
                                               {"fifo.cfg"},
                                               {"/nonexistent/lmd.cfg"},
                                               {}}) {
    lmd_test::ChildOutcome outcome = run(args, {stub});
    EXPECT_TRUE(outcome.exited(1)) << outcome;
    EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
        << outcome;
    EXPECT_FALSE(fs::exists(drive.work() / "ARGS")) << "POV-Ray ran";
  }
}

// The shell writes LMD.CFG; a stale lmd.cfg beside it must not be rendered instead.
TEST_F(PovrayAdapterProgramTest, OptionFilesThatDifferOnlyInCaseAreRefused) {
  // Now two names in the directory match, and an exact match for one of them does not settle it:
  // the message lists both and nothing is rendered.
  std::ofstream(drive.work() / "lmd.cfg") << "+iOLD.POV -f -d";
  lmd_test::ChildOutcome outcome = run_stub("+iNEW.POV -f -d");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_NE(outcome.error_output.find("(LMD.CFG, lmd.cfg)"), std::string::npos) << outcome;
  EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
      << outcome;
  EXPECT_FALSE(fs::exists(drive.work() / "ARGS")) << "POV-Ray ran";

  fs::remove(drive.work() / "lmd.cfg");
  // The whole name must match in any case; Lmd.Cfg.old merely begins like the option file and is
  // no second candidate.
  std::ofstream(drive.work() / "Lmd.Cfg.old") << "+iOLD.POV -f -d";
  outcome = run_stub("+iNEW.POV -f -d");
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(stub_arguments(), "+iNEW.POV\n-f\n-d\n");
}

// Each part of the name would make a file RAN1 to RAN5 if a shell ever read it. ${IFS} stands
// where a shell would need a blank, because a real blank would end the word in the option file.
// The quotes, the $HOME and the escape byte must also arrive unchanged.
TEST_F(PovrayAdapterProgramTest, NamesReachPovRayAsTheyAreAndRunNothing) {
  const std::string scene =
      "+i$(touch${IFS}RAN1)`touch${IFS}RAN2`&touch${IFS}RAN3|touch${IFS}RAN4;touch${IFS}RAN5"
      "\x1b[2J.POV";
  lmd_test::ChildOutcome outcome = run_stub(scene + " +o'\"$HOME\".TGA -f -d");
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(stub_arguments(), scene + "\n+o'\"$HOME\".TGA\n-f\n-d\n");
  // The search backwards from position 0 can match at the start alone, so this asks whether the
  // name begins with RAN.
  for (const fs::directory_entry& entry : fs::directory_iterator(drive.work()))
    EXPECT_EQ(entry.path().filename().string().rfind("RAN", 0), std::string::npos)
        << entry.path() << " was made by a shell";
}

// The second half puts an escape and a bell byte into a refused output name. The message must show
// them as the text \x1b and \x07, so that the terminal does not act on them.
TEST_F(PovrayAdapterProgramTest, ARefusalRunsNoPovRayAndQuotesSafely) {
  lmd_test::ChildOutcome outcome =
      run_stub(" +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_NE(outcome.error_output.find("no scene"), std::string::npos) << outcome;
  EXPECT_FALSE(fs::exists(drive.work() / "ARGS"));

  outcome = run_stub("+iA.POV +o*\x1b]0;x\x07.TGA +ft");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_NE(outcome.error_output.find("*\\x1b]0;x\\x07.TGA"), std::string::npos) << outcome;
}

// The adapter's program is called povray as well. Its own directory comes first on the path here,
// and the search has to pass over it to reach the stub; otherwise the adapter would start itself
// again and again.
TEST_F(PovrayAdapterProgramTest, TheHostPovRayIsFoundOnThePathButNeverTheAdapterItself) {
  std::ofstream(drive.work() / "LMD.CFG") << "+iS.POV -f -d";
  fs::path adapter_dir = fs::path(lmd_test::built_program("adapter/povray")).parent_path();
  lmd_test::ChildOutcome found =
      run({"LMD.CFG"}, {"PATH=" + adapter_dir.string() + ":" + stub_.parent_path().string()});
  EXPECT_TRUE(found.exited(0)) << found;
  EXPECT_EQ(stub_arguments(), "+iS.POV\n-f\n-d\n");

  fs::remove(drive.work() / "ARGS");
  // With nothing but itself to find, on the path or by name in LMD_POVRAY, the adapter ends with
  // 127, the code a shell gives for a command not found, and its one line names the variable to
  // set.
  for (const std::string& variable : {"PATH=" + adapter_dir.string(),
                                      "LMD_POVRAY=" + lmd_test::built_program("adapter/povray")}) {
    lmd_test::ChildOutcome none = run({"LMD.CFG"}, {variable});
    EXPECT_TRUE(none.exited(127)) << variable << ": " << none;
    EXPECT_NE(none.error_output.find("LMD_POVRAY"), std::string::npos) << none;
    EXPECT_EQ(std::count(none.error_output.begin(), none.error_output.end(), '\n'), 1) << none;
  }
  EXPECT_FALSE(fs::exists(drive.work() / "ARGS"));
}

// LMD_DRIVES makes the test's root drive C, with the working directory below it. Names are found
// there in any case and handed on as the host spells them.
TEST_F(PovrayAdapterProgramTest, DosNamesReachPovRayAsTheHostFilesTheyName) {
  fs::create_directories(drive.root() / "SCENES");
  fs::create_directories(drive.root() / "OUT");
  std::ofstream(drive.root() / "SCENES" / "CHESS.POV") << "// chess\n";
  std::ofstream(drive.work() / "TINY.POV") << "// tiny\n";
  std::string drives = "LMD_DRIVES=C=" + drive.root().string();
  struct Case {
    std::string options;
    std::string arguments;
  };
  // A scene must exist to be exchanged, so NONE.POV stays as typed. An output file need not exist:
  // its directory is looked up and the file keeps the typed case, as in \OUT\tiny.tga. D: is no
  // drive here, but under -f nothing is written, so the word passes unchanged.
  const Case cases[] = {
      {"+iC:\\scenes\\chess.pov -f",
       "+i" + (drive.root() / "SCENES" / "CHESS.POV").string() + "\n-f\n"},
      {"+i..\\SCENES\\CHESS.POV -f",
       "+i" + (drive.root() / "SCENES" / "CHESS.POV").string() + "\n-f\n"},
      {"+itiny.pov -f", "+iTINY.POV\n-f\n"},
      {"+iTINY.POV +o\\OUT\\tiny.tga +ft",
       "+iTINY.POV\n+o" + (drive.root() / "OUT" / ".tiny.tga.lmd-new").string() + "\n+ft\n"},
      {"+iTINY.POV +otiny.tga +ft",
       "+iTINY.POV\n+o" + (drive.work() / ".tiny.tga.lmd-new").string() + "\n+ft\n"},
      {"+iNONE.POV +oD:\\X.TGA -f", "+iNONE.POV\n+oD:\\X.TGA\n-f\n"},
  };
  for (const Case& c : cases) {
    fs::remove(drive.work() / "ARGS");
    lmd_test::ChildOutcome outcome = run_stub(c.options, {drives});
    EXPECT_TRUE(outcome.exited(0)) << c.options << ": " << outcome;
    EXPECT_EQ(stub_arguments(), c.arguments) << c.options;
  }
}

// Unlike D:\X.TGA in the test before, these names come with +ft, so a file would have to be
// written. No host directory can be found for it: above the root, in a directory that does not
// exist, or on a drive that is not set.
TEST_F(PovrayAdapterProgramTest, ADosOutputNameThatNamesNoPlaceIsOneLineAndCodeOne) {
  fs::create_directories(drive.work() / "SC");
  std::ofstream(drive.work() / "SC" / "TINY.POV") << "// tiny\n";
  std::string drives = "LMD_DRIVES=C=" + drive.root().string();
  // C:\WORK\SC: three levels up is above the root.
  for (const char* output :
       {"..\\..\\..\\X.TGA", "..\\..\\..\\..\\X.TGA", "\\NODIR\\X.TGA", "Q:\\X.TGA"}) {
    std::ofstream(drive.work() / "SC" / "LMD.CFG") << "+iTINY.POV +o" << output << " +ft";
    lmd_test::ChildOptions options;
    // Started by hand instead of through run_stub, because the child must work in SC, one level
    // below the usual directory.
    options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    options.variables = {drives, "LMD_POVRAY=" + stub_.string()};
    options.directory = drive.work() / "SC";
    options.errors = drive.root() / "stderr.txt";
    lmd_test::ChildOutcome outcome = lmd_test::ChildProcess(options).wait(std::chrono::seconds(60));
    EXPECT_TRUE(outcome.exited(1)) << output << ": " << outcome;
    EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
        << outcome;
    EXPECT_FALSE(fs::exists(drive.work() / "SC" / "ARGS")) << output << ": POV-Ray ran";
  }
}

}  // namespace

namespace {

// The scene's INI end to end, with the stub as POV-Ray: what reaches it, what is left out
// with a line, and the INIs that render nothing.
TEST_F(PovrayAdapterProgramTest, TheScenesIniReachesPovrayButForTheShellsKeysAndCommands) {
  const std::string options = " +iCHESS.POV +oCHESS.TGA +w32 +h24 -a +q9 +ft -v -d +c -p";
  std::ofstream(drive.work() / "CHESS.POV") << "sphere { 0, 1 }\n";
  struct Case {
    std::string ini;  // empty: no INI
    int code;
    std::string said;             // a line of the adapter, or empty for none
    // A "-" stands for a refused INI: POV-Ray must not run, and there are no arguments to compare.
    std::string first_arguments;  // what POV-Ray is given before the shell's switches
  };
  const std::string shell_switches =
      "+iCHESS.POV\n+o" + (drive.work() / ".CHESS.TGA.lmd-new").string();
  // Keys that the shell's switches already settle, such as Width beside +w32, and the scene
  // commands are left out with a line each, and the render goes on. An unknown key, a NUL byte or
  // more than 64 KB stops it. The NUL row gives its length, 12 characters and the NUL, because a
  // plain C string would end before it.
  const Case cases[] = {
      {"", 0, "", ""},
      {"Declare=Speed=2\nLibrary_Path=inc\n", 0, "", "Declare=Speed=2\nLibrary_Path=inc\n"},
      {"Width=640\nDeclare=A=1\n", 0, "chess.ini line 1: Width is left out", "Declare=A=1\n"},
      {"Pre_Scene_Command=touch RAN\nPost_Scene_Command=touch RAN\n", 0,
       "chess.ini line 2: Post_Scene_Command is left out", ""},
      {"Declare=A=1\nBogus=1\n", 1, "chess.ini line 2: POV-Ray 3.7 knows no key Bogus", "-"},
      {std::string("Declare=A=1\n\0", 13), 1, "chess.ini line 2: a NUL byte", "-"},
      {std::string(70000, ';'), 1, "chess.ini: larger than 64 KB", "-"},
  };
  for (const Case& c : cases) {
    // Cut to 60 characters, so that the row of 70000 semicolons does not fill the report.
    SCOPED_TRACE(c.ini.substr(0, 60));
    fs::remove(drive.work() / "chess.ini");
    fs::remove(drive.work() / "ARGS");
    if (!c.ini.empty()) std::ofstream(drive.work() / "chess.ini", std::ios::binary) << c.ini;
    lmd_test::ChildOutcome outcome = run_stub(options);
    EXPECT_TRUE(outcome.exited(c.code)) << outcome;
    if (!c.said.empty()) {
      EXPECT_NE(outcome.error_output.find("povray adapter: " + c.said), std::string::npos)
          << outcome;
    }
    if (c.first_arguments == "-") {
      EXPECT_FALSE(fs::exists(drive.work() / "ARGS")) << "POV-Ray ran";
      EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
          << outcome;
      continue;
    }
    // Just the beginning is compared: the INI's settings come first and the shell's switches after
    // them. For an INI with Width=640 and Declare=A=1 the text starts with "Declare=A=1", then
    // "+iCHESS.POV".
    EXPECT_EQ(stub_arguments().substr(0, c.first_arguments.size() + shell_switches.size()),
              c.first_arguments + shell_switches);
    EXPECT_EQ(stub_arguments().find("Command"), std::string::npos) << stub_arguments();
    EXPECT_FALSE(fs::exists(drive.work() / "RAN"));
  }
}

// The INI is found by the scene's name in any case, so CHESS.INI is the one for CHESS.POV. As with
// the option file, opening a FIFO without a writer would wait for good; the adapter has to look at
// the kind of file first.
TEST_F(PovrayAdapterProgramTest, AFifoInPlaceOfTheIniIsRefusedWithoutWaiting) {
  std::ofstream(drive.work() / "CHESS.POV") << "sphere { 0, 1 }\n";
  ASSERT_EQ(mkfifo((drive.work() / "CHESS.INI").c_str(), 0600), 0);
  lmd_test::ChildOutcome outcome = run_stub(" +iCHESS.POV +oCHESS.TGA +w32 +h24 +ft -d -p");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_NE(outcome.error_output.find("CHESS.INI: not a regular file"), std::string::npos)
      << outcome;
  EXPECT_FALSE(fs::exists(drive.work() / "ARGS"));
}

}  // namespace
