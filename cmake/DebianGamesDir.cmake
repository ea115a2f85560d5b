# CPack runs this in the package's staging tree before it builds the .deb: Debian keeps the
# programs of its games in /usr/games, while a plain `cmake --install` puts the program in the
# usual bin directory. The program finds nothing by its own location, so it may move.
file(GLOB staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/usr/bin"
     "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin")
foreach(bin IN LISTS staged)
  get_filename_component(usr "${bin}" DIRECTORY)
  file(RENAME "${bin}" "${usr}/games")
endforeach()
if(NOT staged)
  message(FATAL_ERROR "no usr/bin in the package's staging tree ${CPACK_TEMPORARY_DIRECTORY}")
endif()
