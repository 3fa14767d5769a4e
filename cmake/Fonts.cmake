# The two fonts of the graphics library are converted from Debian's font packages at
# build time and compiled in, so the programs read no font file at run time.
set(LMD_PSF_FONT /usr/share/consolefonts/Uni2-VGA8.psf.gz)
set(LMD_HERSHEY_FONT /usr/share/hershey-fonts/gothiceng.jhf)
if(NOT EXISTS ${LMD_PSF_FONT})
  message(FATAL_ERROR "${LMD_PSF_FONT} is missing: install the Debian package console-setup-linux")
endif()
if(NOT EXISTS ${LMD_HERSHEY_FONT})
  message(FATAL_ERROR "${LMD_HERSHEY_FONT} is missing: install the Debian package hershey-fonts-data")
endif()

find_package(ZLIB REQUIRED)
add_executable(psf_to_cpp tools/fontgen/psf_to_cpp.cpp)
target_link_libraries(psf_to_cpp PRIVATE ZLIB::ZLIB)
add_executable(hershey_to_cpp tools/fontgen/hershey_to_cpp.cpp)

set(LMD_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${LMD_GENERATED})
add_custom_command(
  OUTPUT ${LMD_GENERATED}/bitmap_font_data.cpp
  COMMAND psf_to_cpp ${LMD_PSF_FONT} ${LMD_GENERATED}/bitmap_font_data.cpp
  DEPENDS psf_to_cpp ${LMD_PSF_FONT}
  COMMENT "Converting the 8x8 console font")
add_custom_command(
  OUTPUT ${LMD_GENERATED}/gothic_font_data.cpp
  COMMAND hershey_to_cpp ${LMD_HERSHEY_FONT} ${LMD_GENERATED}/gothic_font_data.cpp
  DEPENDS hershey_to_cpp ${LMD_HERSHEY_FONT}
  COMMENT "Converting the Hershey gothic font")
set(LMD_FONT_SOURCES ${LMD_GENERATED}/bitmap_font_data.cpp ${LMD_GENERATED}/gothic_font_data.cpp)
