# The bundled game's music: rendered from tools/music/make-music.sh with sox and lame
# into build/main/music, beside the rest of the game that the "game" target copies.
find_program(TOLVEK_SOX sox)
find_program(TOLVEK_LAME lame)
set(BUNDLED_MUSIC_DIR ${CMAKE_BINARY_DIR}/main/music)
set(BUNDLED_TUNES village mill woods shrine)
set(BUNDLED_MUSIC_FILES "")
foreach(tune ${BUNDLED_TUNES})
  list(APPEND BUNDLED_MUSIC_FILES ${BUNDLED_MUSIC_DIR}/${tune}.mp3)
endforeach()
if(TOLVEK_SOX AND TOLVEK_LAME)
  add_custom_command(OUTPUT ${BUNDLED_MUSIC_FILES}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/music/make-music.sh ${BUNDLED_MUSIC_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/music/make-music.sh
    COMMENT "Rendering the bundled game's music")
  add_custom_target(bundled_music ALL DEPENDS ${BUNDLED_MUSIC_FILES})
else()
  message(WARNING "sox or lame is missing: the bundled game will have no music")
endif()
