# The game (board/, field/, frontend/) reaches the engine only through platform/: it includes
# no engine/, runtime/, scenes/ or app/ header and no third-party header (only the standard
# library, in angle brackets). Run as: cmake -DROOT=<source dir> -P layering.cmake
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
      # Standard headers have no extension and no folder (or are C headers like cmath).
      if(CMAKE_MATCH_1 MATCHES "[./]")
        list(APPEND bad "${f}: ${l}")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "includes that break the layering:\n${msg}")
endif()
