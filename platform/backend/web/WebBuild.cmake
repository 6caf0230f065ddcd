# The browser build (Emscripten): the same platform, game and scene sources as the desktop build,
# with the browser's backends in place of libcurl, SQLite and librsvg (the page's own SVG renderer
# draws the pictures). scripts/build-web.sh sets it up: DUELHALL_WEB_PREFIX is where SDL2,
# SDL2_ttf, SDL2_mixer, FreeType and zlib were built from Debian's sources, DUELHALL_WEB_FONTS
# the fonts cut down to the letters the game can show.
set(DUELHALL_WEB_PREFIX "" CACHE PATH "Emscripten builds of SDL2, SDL2_ttf, SDL2_mixer, FreeType, zlib")
set(DUELHALL_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where DejaVuSans.ttf is")
# -O3: measured beside -Os (bench/web/measure.py, CPU 4x), -Os saved 80 KB of a 1.2 MB first
# visit but started slower and drew slower, so the build is for speed.
set(DUELHALL_WEB_OPTIMIZE "-O3" CACHE STRING "The optimisation flag of the browser build")
# Function names in the wasm, for a browser's profiler (bench/web/); off for players.
option(DUELHALL_WEB_PROFILING "Keep function names in game.wasm" OFF)
if(NOT EXISTS "${DUELHALL_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "Build the browser version with scripts/build-web.sh")
endif()

# nlohmann/json is header-only: its Debian headers are used through a folder of their own, so
# the rest of the machine's /usr/include stays out of the Emscripten build.
set(web_includes "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${web_includes}")
if(NOT EXISTS "${web_includes}/nlohmann")
    file(CREATE_LINK /usr/include/nlohmann "${web_includes}/nlohmann" SYMBOLIC)
endif()

file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/*.cpp ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/scenes/*.cpp)
list(FILTER web_sources EXCLUDE REGEX "/platform/backend/(curl|sqlite)/")
list(REMOVE_ITEM web_sources
    ${CMAKE_SOURCE_DIR}/platform/backend/sdl/SvgPictureSource.cpp
    ${CMAKE_SOURCE_DIR}/platform/backend/sdl/PngFile.cpp)
list(APPEND web_sources ${CMAKE_SOURCE_DIR}/app/web/WebMain.cpp)

# Its standard library reaches coroutines through <experimental/coroutine> (see Coroutine.h).
# 128-bit SIMD (every current browser has it) lets the compiler widen the pixel loops. No fused
# multiply-adds, as in the native builds: a battle must round alike in every build.
set(web_flags ${DUELHALL_WEB_OPTIMIZE} -fwasm-exceptions -msimd128 -Wall -Wextra -ffp-contract=off -Wno-deprecated-experimental-coroutine)
add_executable(duelhall-web ${web_sources})
set_target_properties(duelhall-web PROPERTIES OUTPUT_NAME game SUFFIX ".js")
target_include_directories(duelhall-web PRIVATE ${CMAKE_SOURCE_DIR} "${web_includes}"
    "${DUELHALL_WEB_PREFIX}/include" "${DUELHALL_WEB_PREFIX}/include/SDL2")
target_compile_definitions(duelhall-web PRIVATE
    DUELHALL_SOURCE_CONTENT_DIR="/content" DUELHALL_VERSION="${PROJECT_VERSION}")
target_compile_options(duelhall-web PRIVATE ${web_flags})
target_link_libraries(duelhall-web PRIVATE
    "${DUELHALL_WEB_PREFIX}/lib/libSDL2_ttf.a" "${DUELHALL_WEB_PREFIX}/lib/libSDL2_mixer.a"
    "${DUELHALL_WEB_PREFIX}/lib/libfreetype.a" "${DUELHALL_WEB_PREFIX}/lib/libSDL2.a"
    "${DUELHALL_WEB_PREFIX}/lib/libz.a")
# SDL's Web Audio code calls these by name (a file: "$" does not survive make's quoting).
file(WRITE "${CMAKE_BINARY_DIR}/web-library-functions.json" "[\"$dynCall\", \"$autoResumeAudioContext\"]")
set(web_exports _main,_malloc,_free,_dh_run,_dh_script_done,_dh_pending_requests,_dh_take_frame_times,_dh_fetch_arrived,_dh_text_input_at,_dh_text_input_text,_dh_text_input_edit,_dh_text_input_submit,_dh_text_input_rect,_dh_page_covered)
target_link_options(duelhall-web PRIVATE ${DUELHALL_WEB_OPTIMIZE} -fwasm-exceptions
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sMAXIMUM_MEMORY=1073741824
    -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-functions.json"
    $<$<BOOL:${DUELHALL_WEB_PROFILING}>:--profiling-funcs>
    "-sEXPORTED_FUNCTIONS=${web_exports}" "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--exclude-file *.py" "SHELL:--exclude-file *.md" "SHELL:--exclude-file __pycache__"
    "SHELL:--preload-file ${DUELHALL_WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
    "SHELL:--preload-file ${DUELHALL_WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
# The content and the fonts are baked into game.data: relink when they change.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET duelhall-web APPEND PROPERTY LINK_DEPENDS ${web_content}
    "${DUELHALL_WEB_FONTS}/DejaVuSans.ttf" "${DUELHALL_WEB_FONTS}/DejaVuSans-Bold.ttf")
