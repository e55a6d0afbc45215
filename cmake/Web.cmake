# The browser build's libraries: SDL2, SDL2_ttf (with freetype), SDL2_mixer and SQLite built with
# emscripten by scripts/web-deps into COLORBALLS_WEB_DEPS, and the header-only JSON library it
# copies beside them. They get the names the desktop build's packages have, so the libraries'
# own CMakeLists do not tell the two apart.
if(NOT COLORBALLS_WEB_DEPS OR NOT EXISTS "${COLORBALLS_WEB_DEPS}/.complete")
  message(FATAL_ERROR "COLORBALLS_WEB_DEPS must name a folder made by scripts/web-deps "
                      "(scripts/web sets it)")
endif()
# A new build of the libraries is in a new folder: what was found in the old one is looked for
# again.
if(NOT "${COLORBALLS_WEB_DEPS}" STREQUAL "${COLORBALLS_WEB_DEPS_USED}")
  foreach(found SQLite3_INCLUDE_DIR SQLite3_LIBRARY FREETYPE_INCLUDE_DIR_ft2build
                FREETYPE_INCLUDE_DIR_freetype2 FREETYPE_LIBRARY_RELEASE FREETYPE_LIBRARY_DEBUG)
    unset(${found} CACHE)
  endforeach()
  set(COLORBALLS_WEB_DEPS_USED "${COLORBALLS_WEB_DEPS}" CACHE INTERNAL "")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${COLORBALLS_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${COLORBALLS_WEB_DEPS}")
# Named exactly: emscripten's own sysroot has an SDL2 config that would fetch its SDL port.
set(SDL2_DIR "${COLORBALLS_WEB_DEPS}/lib/cmake/SDL2")
set(SDL2_ttf_DIR "${COLORBALLS_WEB_DEPS}/lib/cmake/SDL2_ttf")
set(SDL2_mixer_DIR "${COLORBALLS_WEB_DEPS}/lib/cmake/SDL2_mixer")
find_package(SDL2 CONFIG REQUIRED NO_DEFAULT_PATH)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED NO_DEFAULT_PATH)
find_package(SDL2_mixer CONFIG REQUIRED NO_DEFAULT_PATH)
find_package(SQLite3 REQUIRED)

foreach(pair "SDL2;SDL2::SDL2-static" "SDL2_TTF;SDL2_ttf::SDL2_ttf-static"
             "SDL2_MIXER;SDL2_mixer::SDL2_mixer-static")
  list(GET pair 0 name)
  list(GET pair 1 target)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::${name} INTERFACE ${target})
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${COLORBALLS_WEB_DEPS}/include")

# The web preset optimises with -O2 rather than -O3 (CMakePresets.json): the wasm is 7 kB smaller
# with brotli, and the page bench saw its first frames no slower.
# The engine catches what a frame callback throws, so exceptions are on (emscripten's default
# leaves them uncaught), as wasm's own exceptions: emscripten's JavaScript ones route every call
# that may throw through a JavaScript wrapper. Emscripten's built-in SDL 1 headers stay off the
# include path. Debian's
# emscripten 3.1 has its coroutines in std::experimental.
add_compile_options(-fwasm-exceptions -sUSE_SDL=0 -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sUSE_SDL=0)

# The page's one font: NanumGothic from fonts-nanum, packed into the page's data file at this
# path, with the package's licence shipped beside the page.
set(COLORBALLS_WEB_FONT_SOURCE /usr/share/fonts/truetype/nanum/NanumGothic.ttf)
set(COLORBALLS_WEB_FONT_LICENCE /usr/share/doc/fonts-nanum/copyright)
set(COLORBALLS_WEB_FONT /fonts/NanumGothic.ttf)

# The closure compiler (from scripts/web) for the page's JavaScript, or none.
set(COLORBALLS_WEB_CLOSURE "" CACHE FILEPATH "the closure compiler for the page's JavaScript")
# Emscripten's linker runs JavaScript tools that need Debian's node modules (acorn); a node
# from elsewhere on PATH does not look for them there. It finds the closure compiler through
# EM_CLOSURE_COMPILER.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
             "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs EM_CLOSURE_COMPILER=${COLORBALLS_WEB_CLOSURE}")
