# The game as a web page, built with emscripten (scripts/web.sh): the same engine, game and SDL
# backend as the desktop, with what the browser does differently in platform/web/ and the page's
# own entry point and files in app/web/.

# The engine reports errors by exceptions; emscripten leaves catching them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# A routine that awaits another hands over to it directly (symmetric transfer), which the
# compiler makes a tail call: WebAssembly's tail calls (Chrome 112, Firefox 121, Safari 18.2).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# What the toolchain's C++ library lacks, under the standard names (platform/web/compat/):
# <coroutine> on the include path, the rest in front of every C++ file.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/compat/web_compat.h>")

# SDL2 and SDL_ttf (with FreeType) as scripts/web.sh builds them, under the name the desktop's
# pkg-config gives them.
find_path(RS_WEB_SDL2_INCLUDE SDL.h PATH_SUFFIXES SDL2)
find_library(RS_WEB_SDL2 SDL2)
find_library(RS_WEB_SDL2_TTF SDL2_ttf)
find_library(RS_WEB_FREETYPE freetype)
if(RS_WEB_SDL2_INCLUDE AND RS_WEB_SDL2 AND RS_WEB_SDL2_TTF AND RS_WEB_FREETYPE)
  add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
  target_include_directories(PkgConfig::SDL2 INTERFACE ${RS_WEB_SDL2_INCLUDE})
  target_link_libraries(PkgConfig::SDL2 INTERFACE ${RS_WEB_SDL2_TTF} ${RS_WEB_FREETYPE} ${RS_WEB_SDL2})
  set(SDL2_FOUND TRUE)
else()
  message(FATAL_ERROR "the web build needs SDL2, SDL_ttf and FreeType built for it (scripts/web.sh)")
endif()

# FreeType and HarfBuzz for text drawn in pictures, and Bullet for 3D physics, as scripts/web.sh
# builds them (HarfBuzz with its FreeType functions; Bullet's rigid-body parts in one library).
find_path(RS_WEB_HARFBUZZ_INCLUDE hb.h PATH_SUFFIXES harfbuzz)
find_path(RS_WEB_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES freetype2)
find_library(RS_WEB_HARFBUZZ harfbuzz)
find_path(RS_WEB_BULLET_INCLUDE btBulletDynamicsCommon.h PATH_SUFFIXES bullet)
find_library(RS_WEB_BULLET bullet)
if(RS_WEB_HARFBUZZ_INCLUDE AND RS_WEB_FREETYPE_INCLUDE AND RS_WEB_HARFBUZZ AND RS_WEB_BULLET_INCLUDE AND RS_WEB_BULLET)
  add_library(PkgConfig::TEXT INTERFACE IMPORTED)
  target_include_directories(PkgConfig::TEXT INTERFACE ${RS_WEB_HARFBUZZ_INCLUDE} ${RS_WEB_FREETYPE_INCLUDE})
  target_link_libraries(PkgConfig::TEXT INTERFACE ${RS_WEB_HARFBUZZ} ${RS_WEB_FREETYPE})
  add_library(PkgConfig::BULLET INTERFACE IMPORTED)
  target_include_directories(PkgConfig::BULLET INTERFACE ${RS_WEB_BULLET_INCLUDE})
  target_link_libraries(PkgConfig::BULLET INTERFACE ${RS_WEB_BULLET})
else()
  message(FATAL_ERROR "the web build needs HarfBuzz and Bullet built for it (scripts/web.sh)")
endif()

# The browser's forms of the desktop's pieces: fonts packed with the page instead of fontconfig.
set(RS_WEB_ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/platform/web/PackedFonts.cpp)

# The fonts the page packs: Debian's DejaVu Sans, as the desktop uses.
set(RS_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are")

function(rs_add_web_page)
  set(out ${CMAKE_BINARY_DIR}/web)
  set(fonts ${CMAKE_BINARY_DIR}/web-files/fonts)
  file(MAKE_DIRECTORY ${fonts})
  foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS ${RS_WEB_FONT_DIR}/${face})
      message(FATAL_ERROR "no ${RS_WEB_FONT_DIR}/${face} for the page (install fonts-dejavu-core)")
    endif()
    configure_file(${RS_WEB_FONT_DIR}/${face} ${fonts}/${face} COPYONLY)
  endforeach()

  add_executable(runestack_web app/web/main.cpp platform/web/WebPage.cpp)
  target_link_libraries(runestack_web PRIVATE rs_app)
  set_target_properties(runestack_web PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${out})
  set(shell ${CMAKE_SOURCE_DIR}/app/web/shell.html)
  target_link_options(runestack_web PRIVATE
    --shell-file ${shell}
    # Packed with the page: the fonts, under /fonts (the scenes are compiled in).
    "SHELL:--preload-file ${fonts}@/fonts"
    # The stored settings live in the browser's IndexedDB, read before main() (persist.js).
    -lidbfs.js
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/persist.js"
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sEXIT_RUNTIME=0
    # For the web test and a developer's console: the file system and calls into the game.
    -sEXPORTED_RUNTIME_METHODS=['FS','ccall']
    # What SDL's browser code calls from the page's script (a file: the names hold '$'): its
    # sound resumes on the first touch, click or key (shell.html also on the end of a touch).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/sdl_library_funcs.txt
    -sENVIRONMENT=web
    # The page as written: its minifier is not part of the toolchain here.
    -sMINIFY_HTML=0)
  set_property(TARGET runestack_web APPEND PROPERTY LINK_DEPENDS ${shell} ${CMAKE_SOURCE_DIR}/app/web/persist.js)
endfunction()
