// The display going away under the shell in a window, inside the start batch. Whether the
// X server ends, the client is killed from outside (xdotool windowkill) or another client
// destroys the window (the Wayland compositor ending is in
// tests/slow/alone/wayland_display_loss_tests.cpp), the shell ends as when its window is
// closed: exit code 0 with one line saying why, so the batch ends and POV-Ray never renders
// the old option file.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/display_loss_fixture.h"
#include "tests/support/x_client.h"

namespace {

using lmd_test::DisplayLossTest;
using lmd_test::LossCase;

TEST_P(DisplayLossTest, EndsTheShellAndTheBatch) { run_case(); }

std::string x_connection_lost(const DisplayLossTest& test) {
  return "the connection to the X display '" + test.server->display() + "' was lost";
}

const LossCase LOSS_CASES[] = {
    {"TheXServerEnding", false,
     [](DisplayLossTest& test, const std::string&) { test.server->kill_server(); },
     x_connection_lost},
    {"TheClientKilledFromOutside", false,
     [](DisplayLossTest& test, const std::string& id) {
       ASSERT_TRUE(test.server->tool({"xdotool", "windowkill", id})) << "xdotool windowkill failed";
     },
     x_connection_lost},
    {"TheWindowDestroyedByAnotherClient", false,
     [](DisplayLossTest& test, const std::string& id) {
       ASSERT_TRUE(lmd_test::destroy_window_from_another_client(test.server->display(), id));
     },
     [](const DisplayLossTest&) { return std::string("another X client destroyed the window"); }},
};

INSTANTIATE_TEST_SUITE_P(Displays, DisplayLossTest, ::testing::ValuesIn(LOSS_CASES),
                         lmd_test::loss_case_name);

}  // namespace
