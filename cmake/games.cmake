# The collection's games, found by the build: a game is a top-level folder with a
# descriptor.cpp (its kit::GameDescriptor, in the namespace named like the folder). The shell
# has one too, for its own scenes. Nothing lists the games by hand.

# playbox_find_games(OUT ROOT): the game folders under ROOT in name order, the shell excluded.
function(playbox_find_games out root)
  file(GLOB found RELATIVE ${root} CONFIGURE_DEPENDS ${root}/*/descriptor.cpp)
  set(games)
  foreach(file ${found})
    get_filename_component(dir ${file} DIRECTORY)
    if(NOT dir STREQUAL "shell")
      list(APPEND games ${dir})
    endif()
  endforeach()
  list(SORT games)
  set(${out} ${games} PARENT_SCOPE)
endfunction()

# playbox_games_library(NAME GAMES...): a library with every descriptor and kit::games(), the
# list of them (the shell's first).
function(playbox_games_library name)
  set(folders shell ${ARGN})
  set(declarations "")
  set(entries "")
  set(sources ${PROJECT_SOURCE_DIR}/kit/game.cpp)
  foreach(folder ${folders})
    string(APPEND declarations "namespace ${folder} {\nconst kit::GameDescriptor& descriptor();\n}\n")
    string(APPEND entries "      &${folder}::descriptor(),\n")
    list(APPEND sources ${PROJECT_SOURCE_DIR}/${folder}/descriptor.cpp)
  endforeach()
  set(generated ${CMAKE_BINARY_DIR}/generated/games.cpp)
  file(CONFIGURE OUTPUT ${generated} CONTENT [[
// Written by the build (cmake/games.cmake) from the folders that have a descriptor.cpp.
#include "kit/game.h"

@declarations@
namespace kit {

const std::vector<const GameDescriptor*>& games() {
  static const std::vector<const GameDescriptor*> all = {
@entries@  };
  return all;
}

}  // namespace kit
]] @ONLY)
  # The descriptors carry their games' stored-value claims (engine_store), and the zig-zag
  # game's are named by its character table (engine_assets).
  playbox_library(${name} SOURCES ${generated} ${sources} DEPS engine_math engine_store engine_assets)
endfunction()

# playbox_include_rules(GAMES...): the build fails, naming the file and line, when a game
# includes another game, the kit includes the shell or a game, the shell includes a game or the
# engine includes any of them (tools/include_rules).
function(playbox_include_rules)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(globs)
  foreach(folder engine kit shell ${ARGN})
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  set(stamp ${CMAKE_BINARY_DIR}/include_rules.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/include_rules ${PROJECT_SOURCE_DIR} ${ARGN}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/tools/include_rules
    COMMENT "Checking which folders include which"
    VERBATIM)
  add_custom_target(include_rules ALL DEPENDS ${stamp})
endfunction()
