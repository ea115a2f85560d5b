# Installing and packaging: the program, its desktop entry, icons, AppStream data and manual
# page under the GNU directories, and a Debian package made by CPack. The scenes are compiled
# into the program (cmake/Scenes.cmake), so it needs no data folder of its own.
# The documentation folder is named by the package, as Debian wants it.
set(CMAKE_INSTALL_DOCDIR share/doc/runestack CACHE PATH "Documentation (DATAROOTDIR/doc/runestack)")
include(GNUInstallDirs)

set(RS_APP_ID com.quorvanegames.runestack)
set(RS_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/app/desktop)
set(RS_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# The icons are drawn by the game's own art code at build time.
add_executable(runestack-make-icons tools/MakeIcons.cpp)
target_link_libraries(runestack-make-icons PRIVATE rs_app)
set(RS_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(RS_ICON_FILES "")
foreach(size IN LISTS RS_ICON_SIZES)
  list(APPEND RS_ICON_FILES ${RS_ICON_DIR}/${size}x${size}/apps/runestack.png)
endforeach()
add_custom_command(
  OUTPUT ${RS_ICON_FILES}
  COMMAND runestack-make-icons ${RS_ICON_DIR} ${RS_ICON_SIZES}
  DEPENDS runestack-make-icons
  COMMENT "Drawing the program's icons"
  VERBATIM)

# The manual page, with the version filled in and compressed as Debian wants it.
set(RS_MAN_PAGE ${CMAKE_BINARY_DIR}/desktop/runestack.6)
configure_file(${RS_DESKTOP_DIR}/runestack.6 ${RS_MAN_PAGE} @ONLY)
configure_file(${RS_DESKTOP_DIR}/${RS_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/desktop/${RS_APP_ID}.metainfo.xml @ONLY)
set(RS_CHANGELOG ${CMAKE_BINARY_DIR}/desktop/changelog)
configure_file(${RS_DESKTOP_DIR}/changelog ${RS_CHANGELOG} @ONLY)
find_program(RS_GZIP gzip REQUIRED)
foreach(f IN ITEMS ${RS_MAN_PAGE} ${RS_CHANGELOG})
  add_custom_command(OUTPUT ${f}.gz COMMAND ${RS_GZIP} -9nkf ${f} DEPENDS ${f} VERBATIM)
endforeach()
add_custom_target(runestack-desktop-files ALL DEPENDS ${RS_ICON_FILES} ${RS_MAN_PAGE}.gz ${RS_CHANGELOG}.gz)

# Hardened as Debian builds its packages: checked string and memory functions where optimised
# (they need optimisation), and every symbol bound at start so the relocations can be read-only.
foreach(t IN ITEMS rs_engine rs_headless rs_game rs_app rs_sdl runestack)
  if(TARGET ${t})
    target_compile_definitions(${t} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
endforeach()
target_link_options(runestack PRIVATE LINKER:-z,relro LINKER:-z,now)

install(TARGETS runestack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RS_DESKTOP_DIR}/${RS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${RS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${RS_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${RS_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${RS_DESKTOP_DIR}/copyright ${RS_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: runestack_VERSION_ARCH.deb, its library dependencies read from the binary.
set(CPACK_PACKAGE_NAME runestack)
set(CPACK_PACKAGE_VENDOR "Quorvane Games")
set(CPACK_PACKAGE_CONTACT "Quorvane Games <games@quorvane-games.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block match puzzle")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorvane-games.example")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text face is read at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Blocks carrying runes drop one at a time into an eight by eight board;
steer each one left or right and drop it where it fits. Every run of
three or more blocks of one rune or one colour clears for ten points
each, and the blocks above sink into the gap. The game ends when a
block comes to rest in the top row; the best score is kept.")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianGamesDir.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)

# The install test: installs into a temporary prefix, validates what was installed and plays
# a game from a copy of that prefix elsewhere; then packages and checks the package (which
# needs SDL only in a build with the window).
if(RS_TESTS)
  if(TARGET rs_sdl)
    set(RS_INSTALL_TEST_WINDOW window)
  else()
    set(RS_INSTALL_TEST_WINDOW no-window)
  endif()
  add_test(NAME Install.FromACopiedPrefix
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${RS_INSTALL_TEST_WINDOW})
  set_tests_properties(Install.FromACopiedPrefix PROPERTIES TIMEOUT 600)
endif()
