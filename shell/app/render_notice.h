#pragma once
// After a render that failed, the shell says so when the start batch starts it again:
// which scene, and why, in the notice over the finished start screen.
namespace lmd {

// When the batch runner's session records that the last render failed: forgets the
// record, so that the notice shows once, and shows "Render failed: SCENE" over the reason
// until a key or a left click; the screen is then as it was. Otherwise nothing is drawn.
void show_render_notice();

}  // namespace lmd
