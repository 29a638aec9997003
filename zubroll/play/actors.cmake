# The play actors: field, eggs, chicks, the pig ball, the mole, score and bonuses,
# the demo player.
set(ZUBROLL_ACTOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Egg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Piyo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Devadiv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZubZub.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Guide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Point.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Score.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Autoplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Kaizyu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GBos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bbos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QBos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EggKing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Ending.cpp)
add_library(zubroll_play STATIC ${ZUBROLL_ACTOR_SOURCES})
target_include_directories(zubroll_play PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zubroll_play PUBLIC zubroll_shell zubroll_sprite platform)
