#pragma once
// The mouse driver's graphics pointer as the window draws it: an arrow with a black
// outline and a white fill, its hot spot at the tip (the top-left pixel of the shape).
#include <array>
#include <string_view>

namespace pc {

// 'X' outline (black), 'o' fill (white), '.' the frame shows through.
// clang-format off
inline constexpr std::array<std::string_view, 17> POINTER_ARROW = {
    "X..........",
    "XX.........",
    "XoX........",
    "XooX.......",
    "XoooX......",
    "XooooX.....",
    "XoooooX....",
    "XooooooX...",
    "XoooooooX..",
    "XooooooooX.",
    "XoooooXXXXX",
    "XooXooX....",
    "XoX.XooX...",
    "XX..XooX...",
    "X....XooX..",
    ".....XooX..",
    "......XX...",
};
// clang-format on
inline constexpr int POINTER_WIDTH = 11;
inline constexpr int POINTER_HEIGHT = static_cast<int>(POINTER_ARROW.size());
inline constexpr unsigned POINTER_OUTLINE_RGB = 0x000000;
inline constexpr unsigned POINTER_FILL_RGB = 0xFFFFFF;

}  // namespace pc
