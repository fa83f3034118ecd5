# The installed layout, `cmake --install <build> --prefix <prefix>`:
#   <prefix>/bin/              siphost, sipboot, tavorn-reg
#   <prefix>/lib/tavorn/       libtavorn.so (the module; its folder is the keyboard's install
#                              folder, read-only) with LANGUAGE/ and LAYOUT/, and the platform
#                              library (libtavorn-platform.so) the host and the module share
#   <prefix>/share/applications/tavorn.desktop, share/icons/hicolor/64x64/apps/tavorn.png
#   <prefix>/share/man/man1/   siphost.1, sipboot.1, tavorn-reg.1 (gzipped)
# siphost finds the module of its installation as <prefix>/lib/tavorn/libtavorn.so and the
# options' autostart entry names <prefix>/bin/sipboot, so these folders stay fixed.
# scripts/package turns the same layout into a Debian package (CPack below).

set(TAVORN_INSTALL_BINDIR bin)
set(TAVORN_INSTALL_MODULEDIR lib/tavorn)
set(TAVORN_INSTALL_DATADIR share)

set(tavorn_programs siphost sipboot tavorn-reg)

# The programs report the project's version (--version).
set(TAVORN_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
foreach(program IN LISTS tavorn_programs)
  target_compile_definitions(${program} PRIVATE TAVORN_VERSION_TEXT="${TAVORN_VERSION_TEXT}")
endforeach()

# The libraries in the module's folder find each other beside themselves ($ORIGIN, the
# project's default). The programs have no library path of their own, so they search no
# folder for the C library before the system's: siphost links only the C library and opens
# its host library by its path, sipboot and tavorn-reg carry the platform code they use.
set_target_properties(${tavorn_programs} PROPERTIES INSTALL_RPATH "")

install(TARGETS ${tavorn_programs} RUNTIME DESTINATION ${TAVORN_INSTALL_BINDIR})
# siphost's Qt side (libtavorn-siphost.so), which siphost opens from the module's folder, and
# its auto-show library (libtavorn-autoshow.so), which the Qt side opens from beside itself.
install(TARGETS tavorn tavorn_platform_shared tavorn_siphost_host tavorn_auto_show
        LIBRARY DESTINATION ${TAVORN_INSTALL_MODULEDIR})

# The language maps as the build put them beside the module (the maps that come with
# Tavorn and any the build makes), and the sample keyboard definitions.
install(DIRECTORY $<TARGET_FILE_DIR:tavorn>/LANGUAGE DESTINATION ${TAVORN_INSTALL_MODULEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/LAYOUT DESTINATION ${TAVORN_INSTALL_MODULEDIR})

install(FILES ${CMAKE_SOURCE_DIR}/dist/tavorn.desktop
        DESTINATION ${TAVORN_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/src/options/pictures/icon_293.png
        DESTINATION ${TAVORN_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME tavorn.png)

# Manual pages, written in roff in dist/man (with the project's version filled in), installed
# compressed as Debian wants them.
find_program(TAVORN_GZIP gzip REQUIRED)
set(tavorn_man_pages)
foreach(program IN LISTS tavorn_programs)
  set(source ${CMAKE_BINARY_DIR}/man/${program}.1)
  set(page ${source}.gz)
  configure_file(${CMAKE_SOURCE_DIR}/dist/man/${program}.1 ${source} @ONLY)
  add_custom_command(OUTPUT ${page}
    COMMAND ${TAVORN_GZIP} -9 -n -c ${source} > ${page}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${program}(1)")
  list(APPEND tavorn_man_pages ${page})
endforeach()
add_custom_target(man-pages ALL DEPENDS ${tavorn_man_pages})
install(FILES ${tavorn_man_pages} DESTINATION ${TAVORN_INSTALL_DATADIR}/man/man1)

# The Debian package (scripts/package): dependencies come from the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavorn)
set(CPACK_PACKAGE_VENDOR "Tavorn")
set(CPACK_PACKAGE_CONTACT "Tavorn developers <tavorn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "On-screen keyboard for touch devices")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tavorn draws a full PC keyboard, a numeric and symbol page, a scientific calculator\n"
  "and a page of the user's own text snippets, docked at the bottom of the screen.\n"
  "Strokes over keys stand for Shift, AltGr, Ctrl, Space, Backspace and Enter, dead\n"
  "keys compose accents and two languages switch with a key. siphost types what the\n"
  "keyboard produces into the focused X11 application.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The settings store loads libsqlite3 while it has its file open (the library's
# dependencies do not name it, so shlibdeps cannot find it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0")
# Faces the key painting asks for by name ("Tahoma" has a metric-compatible free face), and
# the sound library the key click is played through (opened when the first click sounds).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, fonts-dejavu-core, libcanberra0")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
