#pragma once
// The shell's one screen: every object of the fixed 640x480 layout, in screen pixels, and
// the steps that build and draw it at start. Each object is made in the step that the
// start sequence makes it in and lives for the whole run.
#include <optional>

#include "shell/widgets/button.h"
#include "shell/widgets/edit_field.h"
#include "shell/widgets/list_box.h"
#include "shell/widgets/panel.h"
#include "shell/widgets/radio_group.h"

namespace lmd {

inline constexpr const char* LOGO_FILE = "BILD.BMP";
inline constexpr const char* MAKER_LINE = "Linux edition";
inline constexpr const char* VERSION_LINE = "Version 1.0";
inline constexpr int16_t SCENE_LIST_ROWS = 8;

struct MainScreen {
  MainScreen() = default;
  // Leaves the global scene_list pointing at nothing rather than at a list gone.
  ~MainScreen();
  MainScreen(const MainScreen&) = delete;
  MainScreen& operator=(const MainScreen&) = delete;

  // Made by build_static_screen, in this order.
  std::optional<Panel> background;
  std::optional<Button> title_bar;
  std::optional<Panel> upper_panel;
  std::optional<EditField> scene_field;
  std::optional<Button> scene_button;  // "I"
  std::optional<EditField> output_field;
  std::optional<Button> output_button;  // "O"
  std::optional<Button> root_button;    // "\"
  std::optional<Button> parent_button;  // ".."
  std::optional<Panel> lower_panel;
  std::optional<Panel> right_panel;
  std::optional<Button> logo_button;
  std::optional<Button> render_button;
  std::optional<Button> preview_button;
  std::optional<Button> exit_button;
  // Made by draw_static_screen.
  std::optional<RadioGroup> antialias_group;
  std::optional<RadioGroup> resolution_group;
  std::optional<RadioGroup> quality_group;  // captioned "Show"
  std::optional<RadioGroup> output_group;
  std::optional<RadioGroup> display_group;
  std::optional<EditField> width_field;
  std::optional<Button> width_button;  // "X"
  std::optional<EditField> height_field;
  std::optional<Button> height_button;  // "Y"
  // Made by build_scene_list; the global scene_list points at it.
  std::optional<ListBox> scene_list;
};

// The one main screen, built by the start sequence and never torn down.
extern MainScreen main_screen;

// The title, the panels, the name fields and buttons, the logo and the three big buttons.
// Draws nothing.
void build_static_screen();
// Draws what build_static_screen made, the name fields with their texts and the logo from
// LOGO_FILE in the current directory; then makes and draws the option groups in their
// captioned frames and the empty width and height fields; then the brand text.
void draw_static_screen();
// The scene and output names in their fields: shortened where the name holds a host name
// longer than a DOS name, else running on past the field's edge as typed names do.
void show_scene_name();
void show_output_name();
// Makes and draws the scene list over the directory table as the last scan left it.
void build_scene_list();

}  // namespace lmd
