# The bundled game's music: rendered from tools/music/make-music.sh with sox and lame,
# once into TOLVEK_MUSIC_CACHE (shared by every build folder that names the same cache;
# a folder named after the script's hash, so a changed script renders afresh), then
# copied into build/main/music beside the rest of the game that the "game" target copies.
find_program(TOLVEK_SOX sox)
find_program(TOLVEK_LAME lame)
set(TOLVEK_MUSIC_CACHE "${CMAKE_BINARY_DIR}/music-cache" CACHE PATH
  "Folder where the bundled music is rendered once and shared between builds")
set(BUNDLED_MUSIC_DIR ${CMAKE_BINARY_DIR}/main/music)
set(BUNDLED_TUNES village mill woods shrine)
# The cache folder is keyed by the script's content (not its date, which a fresh clone
# renews); a changed script configures again and renders into a new folder.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/music/make-music.sh)
file(SHA256 ${CMAKE_SOURCE_DIR}/tools/music/make-music.sh MUSIC_SCRIPT_HASH)
string(SUBSTRING ${MUSIC_SCRIPT_HASH} 0 16 MUSIC_SCRIPT_HASH)
set(MUSIC_RENDERED ${TOLVEK_MUSIC_CACHE}/${MUSIC_SCRIPT_HASH})
set(BUNDLED_MUSIC_FILES "")
set(RENDERED_MUSIC_FILES "")
foreach(tune ${BUNDLED_TUNES})
  list(APPEND BUNDLED_MUSIC_FILES ${BUNDLED_MUSIC_DIR}/${tune}.mp3)
  list(APPEND RENDERED_MUSIC_FILES ${MUSIC_RENDERED}/${tune}.mp3)
endforeach()
if(TOLVEK_SOX AND TOLVEK_LAME)
  # Rendered into a scratch folder and renamed into place, so an interrupted render
  # never leaves half a cache behind.
  add_custom_command(OUTPUT ${RENDERED_MUSIC_FILES}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${MUSIC_RENDERED}.partial
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/music/make-music.sh ${MUSIC_RENDERED}.partial
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${MUSIC_RENDERED}
    COMMAND ${CMAKE_COMMAND} -E rename ${MUSIC_RENDERED}.partial ${MUSIC_RENDERED}
    COMMENT "Rendering the bundled game's music")
  add_custom_command(OUTPUT ${BUNDLED_MUSIC_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BUNDLED_MUSIC_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${RENDERED_MUSIC_FILES} ${BUNDLED_MUSIC_DIR}
    DEPENDS ${RENDERED_MUSIC_FILES}
    COMMENT "Copying the bundled game's music")
  add_custom_target(bundled_music ALL DEPENDS ${BUNDLED_MUSIC_FILES})
else()
  message(WARNING "sox or lame is missing: the bundled game will have no music")
endif()
