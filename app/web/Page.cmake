# The browser build: colorballs.js, .wasm and .data (the font) with the page around them, in
# build/web/page, ready to be served as static files.
set(page_dir ${CMAKE_BINARY_DIR}/page)
add_executable(colorballs web_main.cpp)
target_link_libraries(colorballs PRIVATE cb_app cb_engine_web)
target_compile_definitions(colorballs PRIVATE COLORBALLS_SCORES_URL="${COLORBALLS_SCORES_URL}")
set_target_properties(colorballs PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(colorballs PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_colorballs_page_leaving,_colorballs_back_key,_colorballs_wake,_colorballs_canvas_resized,_colorballs_report_again
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/sdl_deps.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=colorballs_sdl_helpers
  "SHELL:--preload-file ${COLORBALLS_WEB_FONT_SOURCE}@${COLORBALLS_WEB_FONT}"
)
set_property(TARGET colorballs APPEND PROPERTY LINK_DEPENDS ${COLORBALLS_WEB_FONT_SOURCE}
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/web/sdl_deps.js)

# The page itself, copied whenever it changes.
set(page_files index.html page.js icon.svg)
set(page_outputs)
foreach(file ${page_files})
  add_custom_command(OUTPUT ${page_dir}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${file} ${page_dir}/${file}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${file})
  list(APPEND page_outputs ${page_dir}/${file})
endforeach()
add_custom_command(OUTPUT ${page_dir}/NanumGothic-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${COLORBALLS_WEB_FONT_LICENCE} ${page_dir}/NanumGothic-LICENSE.txt
  DEPENDS ${COLORBALLS_WEB_FONT_LICENCE})
add_custom_target(colorballs_page ALL DEPENDS ${page_outputs} ${page_dir}/NanumGothic-LICENSE.txt)
