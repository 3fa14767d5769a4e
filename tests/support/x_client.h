#pragma once
// A test acting as another X client (Xlib's names stay out of the tests that use it).
#include <string>

namespace lmd_test {

// Destroys the window `id` on `display` as any client may; false when the server could
// not be reached.
bool destroy_window_from_another_client(const std::string& display, const std::string& id);

}  // namespace lmd_test
