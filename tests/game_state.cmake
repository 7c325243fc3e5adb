# The game's values that outlive a scene are each engine's own (platform/GameState.h), so that
# two games on one thread never share one. This finds the values that would escape it: a
# mutable class-level or function-level `static`, or a mutable value at file scope, in the
# game or its content (board/, field/, frontend/, scenes/). Constants pass; functions pass.
#
# Run as: cmake -DROOT=<source dir> -P game_state.cmake (tests/game_state_plant.cmake runs it on
# a planted file to show that it bites).

if(NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "game state: ROOT (${ROOT}) is not a folder")
endif()

set(constant "(^|[^A-Za-z0-9_])(const|constexpr|constinit const)[^A-Za-z0-9_]")
set(bad "")
foreach(dir board field frontend scenes)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f IN LISTS files)
    file(STRINGS ${ROOT}/${f} lines)
    foreach(line IN LISTS lines)
      # What is declared: the part before an initialiser, without a trailing comment.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      string(REGEX REPLACE "[ \t]*(=.*|\\{.*)$" "" head "${code}")
      set(why "")
      if(code MATCHES "(^|[^A-Za-z0-9_])(static|thread_local)[ \t]" AND NOT head MATCHES "\\("
         AND NOT code MATCHES "${constant}" AND code MATCHES ";[ \t]*$")
        set(why "a static value")
      elseif(f MATCHES "\\.cpp$" AND code MATCHES "^[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&][A-Za-z_][A-Za-z0-9_:]*[ \t]*(=[^;]*|\\{[^;]*\\})?;[ \t]*$"
             AND NOT head MATCHES "\\(" AND NOT code MATCHES "${constant}"
             AND NOT code MATCHES "^(using|typedef|namespace|class|struct|enum|template|extern|friend|return|static_assert)[^A-Za-z0-9_]")
        set(why "a value at file scope")
      endif()
      if(why)
        string(STRIP "${line}" shown)
        string(REPLACE ";" "" shown "${shown}")
        list(APPEND bad "${f}: ${shown} (${why}: keep it in GameState)")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  # One plain line each (a fatal message would rewrap them), then the failure.
  foreach(b IN LISTS bad)
    message("${b}")
  endforeach()
  list(LENGTH bad n)
  message(FATAL_ERROR "${n} value(s) of the game outside the engine's state")
endif()
