# The game (board/, field/, frontend/) reaches the engine only through platform/: it includes
# no engine/, runtime/, scenes/ or app/ header and no third-party header (only the standard
# library, in angle brackets). What differs between the desktop and the browser lives in
# per-target files (folders named desktop/ and web/, chosen by CMake): no other source tests
# the target with the preprocessor or includes emscripten's headers.
# Run as: cmake -DROOT=<source dir> -P layering.cmake
file(GLOB_RECURSE game_files ${ROOT}/board/*.h ${ROOT}/board/*.cpp ${ROOT}/field/*.h ${ROOT}/field/*.cpp
     ${ROOT}/frontend/*.h ${ROOT}/frontend/*.cpp ${ROOT}/platform/*.h)
set(bad "")
foreach(f IN LISTS game_files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(l IN LISTS lines)
    if(l MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc ${CMAKE_MATCH_1})
      if(NOT inc MATCHES "^(platform|board|field|frontend)/")
        list(APPEND bad "${f}: ${l}")
      endif()
      if(f MATCHES "/platform/" AND NOT inc MATCHES "^platform/")
        list(APPEND bad "${f}: ${l}")
      endif()
    elseif(l MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      # Standard headers have no extension and no folder (or are C headers like cmath); the
      # coroutine shim also knows the older library's experimental/ folder.
      if(CMAKE_MATCH_1 MATCHES "[./]" AND NOT (f MATCHES "/platform/Coroutine\\.h$"
                                              AND CMAKE_MATCH_1 STREQUAL "experimental/coroutine"))
        list(APPEND bad "${f}: ${l}")
      endif()
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE all_sources ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/board/*.h ${ROOT}/board/*.cpp
     ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/field/*.h ${ROOT}/field/*.cpp ${ROOT}/frontend/*.h
     ${ROOT}/frontend/*.cpp ${ROOT}/platform/*.h ${ROOT}/runtime/*.h ${ROOT}/runtime/*.cpp ${ROOT}/scenes/*.h
     ${ROOT}/scenes/*.cpp)
foreach(f IN LISTS all_sources)
  if(f MATCHES "/(web|desktop)/[^/]*$")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "EMSCRIPTEN|#[ \t]*include[ \t]*<emscripten")
  foreach(l IN LISTS lines)
    list(APPEND bad "${f}: ${l} (target-specific: belongs in a desktop/ or web/ file)")
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "includes that break the layering:\n${msg}")
endif()
