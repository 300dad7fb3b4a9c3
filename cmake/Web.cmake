# The browser build: the engine compiled to WebAssembly with Debian's emscripten (emcmake),
# against the SDL family that tools/web/deps.sh builds from Debian's sources. It makes
# tolvek.js and tolvek.wasm; tolvek-tool web-export puts them with the page and a game into
# a static folder. Tests, tools and benchmarks belong to the native build.
set(TOLVEK_WEB_DEPS "" CACHE PATH "The prefix tools/web/deps.sh printed (include/ and lib/)")
if(NOT EXISTS "${TOLVEK_WEB_DEPS}/.complete")
  message(FATAL_ERROR "TOLVEK_WEB_DEPS (\"${TOLVEK_WEB_DEPS}\") is not a finished build of tools/web/deps.sh")
endif()

# JavaScript exceptions: ASYNCIFY and wasm exceptions do not go together in this emscripten.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -fexceptions)

file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS
  engine/*.cpp world/*.cpp magic/*.cpp script/*.cpp audio/*.cpp platform/*.cpp)
list(FILTER CORE_SOURCES EXCLUDE REGEX ".*/engine/main\\.cpp$")
add_library(tolvek_core STATIC ${CORE_SOURCES})
target_include_directories(tolvek_core PUBLIC ${CMAKE_SOURCE_DIR}
  ${TOLVEK_WEB_DEPS}/include ${TOLVEK_WEB_DEPS}/include/SDL2)
# No run-time loading here: the MP3 decoder is linked in.
target_compile_definitions(tolvek_core PUBLIC TOLVEK_MPG123_LINKED)
set(WEB_LIBS SDL2_ttf SDL2_image SDL2_mixer SDL2 harfbuzz freetype png16 modplug mpg123 z)
foreach(lib ${WEB_LIBS})
  target_link_libraries(tolvek_core PUBLIC ${TOLVEK_WEB_DEPS}/lib/lib${lib}.a)
endforeach()

add_executable(tolvek engine/main.cpp)
target_link_libraries(tolvek PRIVATE tolvek_core)
set(TOLVEK_WEB_ASYNCIFY_STACK 131072 CACHE STRING
  "Bytes ASYNCIFY keeps for the call stack while a message box waits (deep script nesting)")
target_link_options(tolvek PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=${TOLVEK_WEB_ASYNCIFY_STACK}
  -sALLOW_MEMORY_GROWTH=1
  -sMODULARIZE=1 -sEXPORT_NAME=createTolvek -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web,node
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
  "SHELL:-sEXPORTED_FUNCTIONS=['_main','_tolvek_state_json']"
  # SDL's JavaScript calls these; nothing else pulls them into the program. (A file, as
  # their names start with $, which the build tools would rewrite on the command line.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json)
