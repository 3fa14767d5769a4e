# The installed layout: the command `lumidesk` in bin; the programs the start batch runs
# (and whatever lmd loads from its own folder) in LMD_PROGRAM_DIR, never on the PATH, where
# the adapter `povray` would hide the real POV-Ray; the logo and the sample scenes in
# LMD_DATA_DIR; the manual, the menu entry, its icons and the AppStream metainfo where the
# desktop looks for them. The launcher finds both folders from its own place, so an
# install into any prefix works. Either folder may be relative to the prefix or absolute.
include(GNUInstallDirs)
set(LMD_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/lumidesk" CACHE STRING
    "Folder for lmd, setup, lmdbat and the POV-Ray adapter")
set(LMD_DATA_DIR "${CMAKE_INSTALL_DATADIR}/lumidesk" CACHE STRING
    "Folder for the logo and the sample scenes")

# Every program or module that goes into the programs' folder. A new one is added here.
set(LMD_INSTALLED_PROGRAMS lmd setup lmdbat povray)

function(lmd_dir_from_bin out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH relative "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${dir}")
    set(${out} "${relative}" PARENT_SCOPE)
  endif()
endfunction()
# The full paths, for the manual.
foreach(dir PROGRAM DATA)
  if(IS_ABSOLUTE "${LMD_${dir}_DIR}")
    set(LMD_FULL_${dir}_DIR "${LMD_${dir}_DIR}")
  else()
    set(LMD_FULL_${dir}_DIR "${CMAKE_INSTALL_PREFIX}/${LMD_${dir}_DIR}")
  endif()
endforeach()
lmd_dir_from_bin(LMD_PROGRAM_DIR_FROM_BIN "${LMD_PROGRAM_DIR}")
lmd_dir_from_bin(LMD_DATA_DIR_FROM_BIN "${LMD_DATA_DIR}")
configure_file(launcher/lumidesk.in ${CMAKE_BINARY_DIR}/lumidesk @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/lumidesk DESTINATION ${CMAKE_INSTALL_BINDIR})

install(TARGETS ${LMD_INSTALLED_PROGRAMS} DESTINATION ${LMD_PROGRAM_DIR})
# lmd loads its window module from its own directory.
install(TARGETS lmd_sdl LIBRARY DESTINATION ${LMD_PROGRAM_DIR})
install(FILES assets/BILD.BMP DESTINATION ${LMD_DATA_DIR})
install(DIRECTORY assets/SCENES DESTINATION ${LMD_DATA_DIR} FILES_MATCHING PATTERN "*.POV")

# Menu icons, made from the logo by tools/icongen.
set(LMD_ICON_SIZES 48 64 128)
set(icons "")
foreach(size IN LISTS LMD_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/lumidesk.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND icongen ${CMAKE_SOURCE_DIR}/assets/BILD.BMP ${size} ${icon}
    DEPENDS icongen ${CMAKE_SOURCE_DIR}/assets/BILD.BMP
    COMMENT "Making the ${size}x${size} icon from the logo")
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(lmd_icons ALL DEPENDS ${icons})

install(FILES launcher/lumidesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES launcher/lumidesk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME io.github.lumidesk.metainfo.xml)

# The manual page, from its scdoc source.
find_program(LMD_SCDOC scdoc)
if(LMD_SCDOC)
  set(manual ${CMAKE_BINARY_DIR}/lumidesk.1)
  configure_file(launcher/lumidesk.1.scd ${CMAKE_BINARY_DIR}/lumidesk.1.scd @ONLY)
  add_custom_command(
    OUTPUT ${manual}
    COMMAND sh -c "exec \"$0\" < \"$1\" > \"$2\"" ${LMD_SCDOC}
            ${CMAKE_BINARY_DIR}/lumidesk.1.scd ${manual}
    DEPENDS ${CMAKE_BINARY_DIR}/lumidesk.1.scd
    COMMENT "Making the manual page from its scdoc source"
    VERBATIM)
  add_custom_target(lmd_manual ALL DEPENDS ${manual})
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "scdoc not found: the manual page is not built (install the package scdoc)")
endif()
