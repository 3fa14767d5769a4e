// The Wayland compositor going away under the shell in a window, inside the start batch:
// the shell ends as when its window is closed, with exit code 0 and one line naming the
// display, so the batch ends and POV-Ray never renders the old option file. The window
// draws its first frame on Mesa's software GL, which other tests' renders can hold up for
// seconds: it runs with no other test beside it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/display_loss_fixture.h"
#include "tests/support/wayland_compositor.h"

namespace {

using lmd_test::DisplayLossTest;
using lmd_test::LossCase;
using lmd_test::WaylandCompositor;

TEST_P(DisplayLossTest, EndsTheShellAndTheBatch) { run_case(); }

const LossCase LOSS_CASES[] = {
    {"TheWaylandCompositorEnding", true,
     [](DisplayLossTest& test, const std::string&) { test.compositor->kill_compositor(); },
     [](const DisplayLossTest&) {
       return std::string("the connection to the Wayland display '") + WaylandCompositor::SOCKET +
              "' was lost";
     }},
};

INSTANTIATE_TEST_SUITE_P(Displays, DisplayLossTest, ::testing::ValuesIn(LOSS_CASES),
                         lmd_test::loss_case_name);

}  // namespace
