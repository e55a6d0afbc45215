# The browser build: colorballs.js, .wasm and .data (the font) with the page around them, in
# build/web/page, ready to be served as static files. The linker writes the game into
# page-parts; assemble_page.py gives the files hashed names, draws the icons into PNG files,
# writes the service worker and compresses what compresses.
set(page_dir ${CMAKE_BINARY_DIR}/page)
set(parts_dir ${CMAKE_BINARY_DIR}/page-parts)
# Debian's python3 with its fonttools and brotli (another python3 on PATH may lack them).
find_program(COLORBALLS_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# The font cut down at build time to what the game can show (the Hanja, which are most of the
# file, stay out), without its hinting instructions (text is drawn unhinted). A character
# outside it is drawn as a white square.
set(font_subset ${CMAKE_BINARY_DIR}/NanumGothic-subset.ttf)
# Latin with its first extension (names), punctuation, the won sign, the four arrows, the minus,
# the shapes and symbols, CJK punctuation, the Hangul letters and syllables, and the full-width
# forms a Korean keyboard may type.
set(font_unicodes "U+0020-007E,U+00A0-017F,U+2000-206F,U+20A9,U+2190-2193,U+2212,U+25A0-25FF,U+2600-26FF,U+3000-303F,U+3131-318E,U+AC00-D7A3,U+FF01-FF5E")
add_custom_command(OUTPUT ${font_subset}
  COMMAND ${COLORBALLS_SYSTEM_PYTHON} -m fontTools.subset ${COLORBALLS_WEB_FONT_SOURCE}
          --unicodes=${font_unicodes} --no-hinting --notdef-outline
          --output-file=${font_subset}
  DEPENDS ${COLORBALLS_WEB_FONT_SOURCE}
  COMMENT "Cutting the page's font down to the characters the game shows")
add_custom_target(colorballs_font DEPENDS ${font_subset})

add_executable(colorballs web_main.cpp)
target_link_libraries(colorballs PRIVATE cb_app cb_engine_web)
target_compile_definitions(colorballs PRIVATE COLORBALLS_SCORES_URL="${COLORBALLS_SCORES_URL}")
add_dependencies(colorballs colorballs_font)
set_target_properties(colorballs PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${parts_dir})
target_link_options(colorballs PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_colorballs_page_leaving,_colorballs_back_key,_colorballs_wake,_colorballs_canvas_resized,_colorballs_report_again
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
  -lidbfs.js
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/sdl_deps.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=colorballs_sdl_helpers
  "SHELL:--preload-file ${font_subset}@${COLORBALLS_WEB_FONT}"
)
set_property(TARGET colorballs APPEND PROPERTY LINK_DEPENDS ${font_subset}
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/web/sdl_deps.js)
# The JavaScript shortened by the closure compiler where scripts/web found one; the names page.js
# shares with it are kept (closure-externs.js).
if(COLORBALLS_WEB_CLOSURE)
  target_link_options(colorballs PRIVATE --closure 1
                      "--closure-args=--externs=${CMAKE_CURRENT_SOURCE_DIR}/web/closure-externs.js")
  set_property(TARGET colorballs APPEND PROPERTY LINK_DEPENDS
                                                ${CMAKE_CURRENT_SOURCE_DIR}/web/closure-externs.js)
endif()

# The page's icons, drawn from the game's art by a tool run with node at build time.
add_executable(colorballs-page-icons web/icons_main.cpp)
target_link_libraries(colorballs-page-icons PRIVATE cb_assets)
# One file: an old emscripten would fetch() a separate wasm, which node cannot from a path.
target_link_options(colorballs-page-icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
                    -sALLOW_MEMORY_GROWTH=1)
set(icons_dir ${CMAKE_BINARY_DIR}/page-icons)
add_custom_command(OUTPUT ${icons_dir}/icon-512.rgba
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icons_dir}
  COMMAND node $<TARGET_FILE:colorballs-page-icons> ${icons_dir}
  DEPENDS colorballs-page-icons
  COMMENT "Drawing the page's icons")

set(page_sources index.html page.js sw.js manifest.webmanifest icon.svg assemble_page.py)
list(TRANSFORM page_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/web/)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.stamp
  COMMAND ${COLORBALLS_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/assemble_page.py
          --parts ${parts_dir} --source ${CMAKE_CURRENT_SOURCE_DIR}/web --icons ${icons_dir}
          --licence ${COLORBALLS_WEB_FONT_LICENCE} --out ${page_dir}
          "--minify=${COLORBALLS_WEB_CLOSURE}"
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page.stamp
  DEPENDS colorballs ${icons_dir}/icon-512.rgba ${page_sources} ${COLORBALLS_WEB_FONT_LICENCE}
  COMMENT "Putting the page together")
add_custom_target(colorballs_page ALL DEPENDS ${CMAKE_BINARY_DIR}/page.stamp)
