# The scene files are compiled into the app, so that the program needs no data folder to start:
# every *.json of app/scenes (a new file is picked up by the glob), sorted by name.
file(GLOB RS_SCENE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/scenes/*.json)
list(SORT RS_SCENE_FILES)
if(NOT RS_SCENE_FILES)
  message(FATAL_ERROR "no scene files in ${CMAKE_SOURCE_DIR}/app/scenes")
endif()
# The list goes to the script joined by "|", which no shell or generator splits.
string(JOIN "|" RS_SCENE_LIST ${RS_SCENE_FILES})
set(RS_SCENES_CPP ${CMAKE_BINARY_DIR}/generated/BuiltinScenes.cpp)
add_custom_command(
  OUTPUT ${RS_SCENES_CPP}
  COMMAND ${CMAKE_COMMAND} "-DOUT=${RS_SCENES_CPP}" "-DSCENES=${RS_SCENE_LIST}"
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedScenes.cmake
  DEPENDS ${RS_SCENE_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedScenes.cmake
  COMMENT "Compiling the scene files into the app"
  VERBATIM)
target_sources(rs_app PRIVATE ${RS_SCENES_CPP})
