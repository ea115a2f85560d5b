# Run as a script (cmake -DOUT=file.cpp -DSCENES=a.json|b.json -P EmbedScenes.cmake): writes a
# C++ source that holds each scene file's bytes, named by the file name without ".json".
string(REPLACE "|" ";" SCENES "${SCENES}")
set(body "")
set(table "")
set(i 0)
foreach(scene IN LISTS SCENES)
  get_filename_component(name "${scene}" NAME_WE)
  file(READ "${scene}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # One line of bytes per line of the file keeps the generated source readable.
  string(REPLACE "0x0a," "0x0a,\n    " bytes "${bytes}")
  string(APPEND body "const char kScene${i}[] = {\n    ${bytes}0};\n")
  string(APPEND table "    {\"${name}\", {kScene${i}, sizeof kScene${i} - 1}},\n")
  math(EXPR i "${i} + 1")
endforeach()
set(content "// Made by cmake/EmbedScenes.cmake from app/scenes/*.json at build time; edit those files.
#include \"app/SceneSources.h\"

namespace app {

namespace {
${body}
constexpr BuiltinScene kScenes[] = {
${table}};
}  // namespace

std::span<const BuiltinScene> builtinScenes() { return kScenes; }

}  // namespace app
")
# Written only when it changed, so that an unchanged scene set does not rebuild the app.
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()
