#pragma once
// The start batch as setup writes it for the answers of its example.
namespace lmd_test {

// start.bat for the answers C:, LUMIDESK, C:, POVRAY, byte for byte as setup writes it.
constexpr const char* START_BAT =
    "@echo off\r\n:LUMIDESK\r\nC:\r\ncd \\\r\ncd LUMIDESK\r\nlmd.exe\r\n"
    "if errorlevel 0 if not errorlevel 1 goto EXIT\r\nC:\\POVRAY\\povray lmd.cfg\r\n"
    "goto LUMIDESK\r\n:EXIT";

}  // namespace lmd_test
