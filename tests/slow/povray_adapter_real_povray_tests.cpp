// The built adapter `povray` with the real POV-Ray of the host: a Targa and a PPM dump
// written under the names chosen, and a missing scene ending with code 1 and no picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/povray_adapter_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::PovrayAdapterProgramTest;
using lmd_test::read_bytes;

// Joins the two bytes at `at` and `at + 1`, low byte first: 0x90 0x01 gives 0x90 | 0x100 = 400.
// Without the unsigned casts a byte from 0x80 up could sign-extend and spoil the high bits. The
// caller makes sure that both bytes exist.
uint16_t little_endian(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST_F(PovrayAdapterProgramTest, TheRealPovRayRendersUnderTheChosenNames) {
  if (!fs::exists("/usr/bin/povray")) GTEST_SKIP() << "no /usr/bin/povray";
  std::ofstream(drive.work() / "TINY.POV") << "camera { location <0, 1, -3> look_at <0, 0, 0> }\n"
                                              "light_source { <2, 4, -3> color rgb 1 }\n"
                                              "sphere { 0, 1 pigment { color rgb <1, 0, 0> } }\n";
  std::string povray = "LMD_POVRAY=/usr/bin/povray";
  std::ofstream(drive.work() / "LMD.CFG")
      << " +iTINY.POV +oTINY.TGA +w32 +h24 -a +q9 +ft -v +d +b30 +c +p +x";
  // The file on disk is LMD.CFG, so success here also needs the adapter to match the name
  // regardless of case.
  lmd_test::ChildOutcome outcome = run({"lmd.cfg"}, {povray});
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  std::string tga = read_bytes(drive.work() / "TINY.TGA");
  // An 18-byte header and 32 * 24 pixels of 3 bytes make 2322 bytes at least. It is an ASSERT
  // because the header reads below index into the string unchecked.
  ASSERT_GE(tga.size(), 18u + 32 * 24 * 3);
  EXPECT_EQ(tga[2], 2) << "uncompressed true colour";
  EXPECT_EQ(little_endian(tga, 12), 32);
  EXPECT_EQ(little_endian(tga, 14), 24);
  EXPECT_FALSE(fs::exists(drive.work() / "TINY.TGA.tga"));

  // Opening the stream truncates the file, so no option of the Targa render carries over.
  std::ofstream(drive.work() / "LMD.CFG")
      << " +iTINY.POV +oTINY.DMP +w32 +h24 -a +q2 +fd -v +d +b30 +c +p +x";
  outcome = run({"LMD.CFG"}, {povray});
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("PPM"), std::string::npos) << outcome;
  // rfind from position 0 can match only at the start, where a binary PPM has its P6 mark.
  EXPECT_EQ(read_bytes(drive.work() / "TINY.DMP").rfind("P6\n", 0), 0u);

  std::ofstream(drive.work() / "LMD.CFG") << " +iMISSING.POV +oMISSING.TGA +w32 +h24 +ft -d";
  outcome = run({"lmd.cfg"}, {povray});
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_FALSE(fs::exists(drive.work() / "MISSING.TGA"));
}

}  // namespace
