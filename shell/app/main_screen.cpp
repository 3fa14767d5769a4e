/*
 * Creates the widgets of main_screen in place and paints them at fixed pixel positions. The
 * members are empty optionals until a step emplaces them, so the steps have an order:
 * build_static_screen first, then draw_static_screen, which dereferences what the first one made
 * and adds the option groups and size fields, then build_scene_list once a scan has filled the
 * directory table. The name fields take their texts from render_settings, and the option groups
 * take their labels from the constant tables beside it.
 */
#include "shell/app/main_screen.h"

#include <array>

#include "shell/app/browsing.h"
#include "shell/app/directory_table.h"
#include "shell/app/render_settings.h"
#include "shell/platform/graphics.h"

namespace lmd {

namespace {

constexpr int16_t ONE_COLUMN = 1;

struct Rect {
  int16_t x1, y1, x2, y2;
};

// An option group: a column of small buttons labelled from its settings table, inside a
// captioned frame a little larger than the group.
struct OptionGroupLayout {
  // The height is shared by the rows of the table: the four antialiasing rows have y 210 to 270,
  // 15 pixels each. A row added to a table needs a taller group to keep that height, and a frame
  // that still encloses it.
  Rect group;
  Rect frame;
  const char* caption;
};

constexpr OptionGroupLayout ANTIALIAS_LAYOUT = {
    {320, 210, 335, 270}, {310, 190, 450, 280}, "Antialiasing"};
// The group starts at y 275, well below the top of its frame at 190, because the width and height
// fields take y 210 to 250 of the same frame.
constexpr OptionGroupLayout RESOLUTION_LAYOUT = {
    {30, 275, 45, 370}, {20, 190, 130, 380}, "Resolution"};
constexpr OptionGroupLayout QUALITY_LAYOUT = {{150, 210, 165, 300}, {140, 190, 300, 310}, "Show"};
constexpr OptionGroupLayout OUTPUT_LAYOUT = {{320, 310, 335, 370}, {310, 290, 450, 380}, "Output"};
constexpr OptionGroupLayout DISPLAY_LAYOUT = {
    {150, 340, 165, 370}, {140, 320, 300, 380}, "Display"};

// N is deduced from the table, so the label array and the button count given to RadioGroup follow
// when a row is added. Row may be any struct with a label member, which lets OptionRow,
// ResolutionRow and OutputRow share this code.
template <typename Row, size_t N>
std::array<const char*, N> labels_of(const Row (&table)[N]) {
  std::array<const char*, N> labels{};
  for (size_t i = 0; i < N; ++i) labels[i] = table[i].label;
  return labels;
}

// Makes the group and paints it at once, caption first and buttons after, so the panel underneath
// must already be on the screen.
template <typename Row, size_t N>
void draw_option_group(std::optional<RadioGroup>& group, const OptionGroupLayout& layout,
                       const Row (&table)[N]) {
  const std::array<const char*, N> labels = labels_of(table);
  const Rect& g = layout.group;
  group.emplace(nullptr, g.x1, g.y1, g.x2, g.y2, static_cast<int16_t>(N), ONE_COLUMN, labels.data(),
                PLACE_RIGHT, LABEL_PLAIN, RED, LIGHTGRAY, BLACK);
  const Rect& f = layout.frame;
  RadioGroup::draw_caption(nullptr, f.x1, f.y1, f.x2, f.y2, layout.caption, BLACK);
  group->draw();
}

// A small square button with an engraved one- or two-character label.
void make_small_button(std::optional<Button>& button, Rect r, const char* label) {
  button.emplace(nullptr, r.x1, r.y1, r.x2, r.y2, label, LABEL_ENGRAVED, PLACE_CENTER, RAISED,
                 LIGHTGRAY, BLACK);
}

// One of the three big buttons of the right panel: a white label over a black shadow.
void make_action_button(std::optional<Button>& button, Rect r, const char* label) {
  button.emplace(nullptr, r.x1, r.y1, r.x2, r.y2, label, LABEL_PLAIN, PLACE_CENTER, RAISED,
                 LIGHTGRAY, BLACK);
}

void make_field(std::optional<EditField>& field, Rect r) {
  field.emplace(nullptr, r.x1, r.y1, r.x2, r.y2, RAISED, LIGHTGRAY, BLACK);
}

void draw_brand_text() {
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 4);
  // A black copy a little down and right is the shadow of the yellow one.
  setcolor(BLACK);
  outtextxy(555, 75, "Tandor");
  setcolor(YELLOW);
  outtextxy(550, 70, "Tandor");
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  setcolor(BLACK);
  outtextxy(550, 120, MAKER_LINE);
  outtextxy(550, 130, VERSION_LINE);
}

}  // namespace

MainScreen main_screen;

MainScreen::~MainScreen() {
  // Inside the class the plain name means the member, hence lmd:: for the global pointer. This
  // body runs before the members are destroyed, so the list's address can still be compared; a
  // pointer set to some other list is left alone.
  if (scene_list && lmd::scene_list == &*scene_list) lmd::scene_list = nullptr;
}

void build_static_screen() {
  MainScreen& s = main_screen;
  s.background.emplace(nullptr, 0, 0, SCREEN_RIGHT, SCREEN_BOTTOM, RAISED, DARKGRAY, BLACK);
  s.title_bar.emplace(nullptr, 6, 6, 631, 33, "Tandor LUMIDESK", LABEL_PLAIN, PLACE_CENTER, RAISED,
                      MAGENTA, BLACK);
  s.upper_panel.emplace(nullptr, 202, 38, 468, 178, RAISED, DARKGRAY, BLACK);
  make_field(s.scene_field, {303, 68, 455, 89});
  make_small_button(s.scene_button, {280, 68, 300, 89}, "I");
  make_field(s.output_field, {303, 96, 455, 116});
  make_small_button(s.output_button, {280, 96, 300, 116}, "O");
  make_small_button(s.root_button, {230, 125, 250, 144}, "\\");
  make_small_button(s.parent_button, {230, 146, 250, 165}, "..");
  s.lower_panel.emplace(nullptr, 6, 180, 468, 470, RAISED, DARKGRAY, BLACK);
  s.right_panel.emplace(nullptr, 470, 38, 632, 470, RAISED, DARKGRAY, BLACK);
  // A 68 pixel square without a label, because draw_static_screen puts the logo picture on it.
  make_small_button(s.logo_button, {520, 178, 588, 246}, "");
  make_action_button(s.render_button, {490, 260, 618, 318}, "F10 Render");
  make_action_button(s.preview_button, {490, 330, 618, 388}, "F9 Preview");
  make_action_button(s.exit_button, {490, 400, 618, 456}, "ESC Exit");
}

// Paints from back to front: the background spans the whole screen, and each panel goes down
// before the fields and buttons that lie on it. A panel drawn later than its contents would cover
// them. build_static_screen must have run, since an empty optional may not be dereferenced.
void draw_static_screen() {
  MainScreen& s = main_screen;
  s.background->draw();
  s.title_bar->draw();
  s.upper_panel->draw();
  s.scene_field->draw();
  show_scene_name();
  s.scene_button->draw();
  s.output_field->draw();
  show_output_name();
  s.output_button->draw();
  s.root_button->draw();
  s.parent_button->draw();
  s.lower_panel->draw();
  s.right_panel->draw();
  s.logo_button->draw();
  // Still the start directory: the logo lies beside the shell.
  s.logo_button->draw_picture(LOGO_FILE);
  s.render_button->draw();
  s.preview_button->draw();
  s.exit_button->draw();

  // All five frames lie within lower_panel (x 6 to 468, y 180 to 470), so they come after its
  // draw.
  draw_option_group(s.antialias_group, ANTIALIAS_LAYOUT, ANTIALIAS_TABLE);
  draw_option_group(s.resolution_group, RESOLUTION_LAYOUT, RESOLUTION_TABLE);
  draw_option_group(s.quality_group, QUALITY_LAYOUT, QUALITY_TABLE);
  draw_option_group(s.output_group, OUTPUT_LAYOUT, OUTPUT_TABLE);
  draw_option_group(s.display_group, DISPLAY_LAYOUT, DISPLAY_TABLE);

  // Inside the resolution frame; empty until a resolution or a typed number fills them.
  make_field(s.width_field, {47, 210, 110, 225});
  make_small_button(s.width_button, {30, 210, 45, 225}, "X");
  make_field(s.height_field, {47, 235, 110, 250});
  make_small_button(s.height_button, {30, 235, 45, 250}, "Y");
  // Only the fields are drawn here; width_text and height_text are not passed to them. The
  // settings still hold 160 and 100 from the start, and those go into the option file if nothing
  // changes them.
  s.width_field->draw();
  s.width_button->draw();
  s.height_field->draw();
  s.height_button->draw();

  draw_brand_text();
}

void show_scene_name() {
  main_screen.scene_field->show_name(render_settings.scene_name, render_settings.scene_from_host);
}

void show_output_name() {
  main_screen.output_field->show_name(render_settings.output_name,
                                      render_settings.output_from_host);
}

void build_scene_list() {
  MainScreen& s = main_screen;
  s.scene_list.emplace(nullptr, 6, 38, 200, 178, dir_entries, dir_count, SCENE_LIST_ROWS, DARKGRAY,
                       WHITE);
  // Set after emplace, because before it the optional holds no list to point at. Here the plain
  // name is the global pointer, while s.scene_list is the member that owns the list.
  scene_list = &*s.scene_list;
  s.scene_list->draw();
}

}  // namespace lmd
