// LMD_TRACE_FIRST_FRAME: one line on standard error for the first presented frame only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/host/first_frame_trace.h"

namespace {

class FirstFrameTraceTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("LMD_TRACE_FIRST_FRAME"); }

  // What two presented frames print with the variable at `value` (null: unset).
  std::string printed(const char* value) {
    if (value)
      setenv("LMD_TRACE_FIRST_FRAME", value, 1);
    else
      unsetenv("LMD_TRACE_FIRST_FRAME");
    pc::FirstFrameTrace trace;
    testing::internal::CaptureStderr();
    trace.presented();
    trace.presented();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(FirstFrameTraceTest, ReportsTheFirstFrameOnceWithItsTimes) {
  std::string line = printed("1");
  double at = 0, since = -1;
  ASSERT_EQ(std::sscanf(line.c_str(), "first frame: at %lf s, %lf ms after the process started",
                        &at, &since),
            2)
      << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
  EXPECT_GT(at, 1.6e9) << "seconds since the epoch";
  EXPECT_GE(since, 0);
}

TEST_F(FirstFrameTraceTest, SilentUnlessAskedFor) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "0", "yes"})
    EXPECT_EQ(printed(value), "") << (value ? value : "unset");
}

}  // namespace
