# The include rules between the layers of the source tree (the README's Layout table), checked
# on the sources themselves. Arrows point down only:
#
#   layer      files                   quoted includes it may use
#   platform   platform/               platform/
#   engine     engine/                 platform/ engine/
#   runtime    runtime/                platform/ engine/ runtime/
#   game       board/ field/ frontend/ platform/ and each other
#   scenes     scenes/                 platform/ engine/ the game, scenes/
#   headless   app/sim/ app/session/   anything but the hosts (app/*Host*), the page (app/web/)
#                                      and server/
#   app        the rest of app/        anything but server/
#   server     server/                 everything below app/, app/sim/, app/session/, server/
#
# Angle-bracket includes: platform, engine, the game and scenes use the standard library only;
# SDL, OpenGL, ODE and SQLite headers belong to runtime/, except that the window host's own
# files (app/'s top level) read SDL's events. Tests, benchmarks and fuzz targets may include
# anything, server/ too; no layer of the game includes server/. A quoted include climbing out
# with "../" is refused everywhere: every include is spelt from the source root, except a
# per-target header, which a file names bare (CMake puts its target's folder on the include
# path). The check resolves a bare name as the compiler does, beside the including file and
# else in the desktop/ and web/ folders beside it, and holds each file found to the rules of
# the including layer; a bare name that resolves to no per-target file is refused.
#
# What differs between the desktop and the browser lives in per-target files (folders named
# desktop/ and web/, chosen by CMake): no other source tests the target with the preprocessor
# or includes emscripten's headers.
#
# Run as: cmake -DROOT=<source dir> -P layering.cmake. Every build runs it (the `layering`
# target of the top CMakeLists.txt, which fails the build on a break), and so does the test of
# that name; tests/layering_plant.cmake runs it on a planted tree to show that each rule bites.

if(NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "layering: ROOT (${ROOT}) is not a folder")
endif()

set(game "(board|field|frontend)")
set(below_app "(platform|engine|runtime|board|field|frontend|scenes)")
set(backend_header "^(SDL[^/]*|SDL2/.*|GL/.*|GLES[0-9]*/.*|EGL/.*|KHR/.*|glad/.*|epoxy/.*|ode/.*|sqlite3(ext)?\\.h)$")

# Each layer: which files are its own (first match wins), the quoted includes it may use
# (ALLOW) and refuses (REFUSE), and what it may include in angle brackets (ANGLE: std, any,
# no-backend, or window = no-backend but SDL).
set(layers headless app server scenes game platform engine runtime)
set(headless_FILES "^app/(sim|session)/")
set(headless_REFUSE "^(app/[^/]*Host[^/]*|app/web/.*|server/.*)$")
set(headless_ANGLE no-backend)
set(app_FILES "^app/")
set(app_REFUSE "^server/")
set(app_ANGLE window)
set(server_FILES "^server/")
set(server_ALLOW "^(${below_app}|app/sim|app/session|server)/")
set(server_ANGLE no-backend)
set(scenes_FILES "^scenes/")
set(scenes_ALLOW "^(platform|engine|${game}|scenes)/")
set(scenes_ANGLE std)
set(game_FILES "^${game}/")
set(game_ALLOW "^(platform|${game})/")
set(game_ANGLE std)
set(platform_FILES "^platform/")
set(platform_ALLOW "^platform/")
set(platform_ANGLE std)
set(engine_FILES "^engine/")
set(engine_ALLOW "^(platform|engine)/")
set(engine_ANGLE std)
set(runtime_FILES "^runtime/")
set(runtime_ALLOW "^(platform|engine|runtime)/")
set(runtime_ANGLE any)

set(bad "")
foreach(dir app server scenes board field frontend platform engine runtime)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp ${ROOT}/${dir}/*.inl
       ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.cc)
  foreach(f IN LISTS files)
    set(layer "")
    foreach(l IN LISTS layers)
      if(f MATCHES "${${l}_FILES}")
        set(layer ${l})
        break()
      endif()
    endforeach()
    file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      set(why "")
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(inc ${CMAKE_MATCH_1})
        # The files it names, spelt from the root: a bare name is found as the compiler finds
        # it, beside the including file or else in the per-target folders beside it.
        set(paths ${inc})
        if(NOT inc MATCHES "/")
          get_filename_component(dir ${f} DIRECTORY)
          set(paths "")
          if(EXISTS ${ROOT}/${dir}/${inc})
            set(paths ${dir}/${inc})
          else()
            foreach(target desktop web)
              if(EXISTS ${ROOT}/${dir}/${target}/${inc})
                list(APPEND paths ${dir}/${target}/${inc})
              endif()
            endforeach()
          endif()
        endif()
        if(inc MATCHES "(^|/)\\.\\./")
          set(why "spelt with ../")
        elseif(NOT paths)
          set(why "a bare name found neither beside the file nor in a per-target folder")
        endif()
        foreach(path IN LISTS paths)
          if(why)
            break()
          elseif(NOT inc MATCHES "/" AND NOT path MATCHES "/(desktop|web)/[^/]+$")
            set(why "spell it from the source root: ${path}")
          elseif(DEFINED ${layer}_ALLOW AND NOT path MATCHES "${${layer}_ALLOW}")
            set(why "${layer} may not include it")
          elseif(DEFINED ${layer}_REFUSE AND path MATCHES "${${layer}_REFUSE}")
            set(why "${layer} may not include it")
          endif()
        endforeach()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(inc ${CMAKE_MATCH_1})
        set(angle ${${layer}_ANGLE})
        if(angle STREQUAL "std")
          # Standard headers have no extension and no folder (or are C headers like cmath); the
          # coroutine shim also knows the older library's experimental/ folder.
          if(inc MATCHES "[./]" AND NOT (f STREQUAL "platform/Coroutine.h" AND inc STREQUAL "experimental/coroutine"))
            set(why "${layer} uses the standard library only")
          endif()
        elseif(angle STREQUAL "no-backend" OR angle STREQUAL "window")
          if(inc MATCHES "${backend_header}" AND NOT (angle STREQUAL "window" AND f MATCHES "^app/[^/]+$"
                                                       AND inc MATCHES "^SDL"))
            set(why "backend headers belong to runtime/")
          endif()
        endif()
      endif()
      if(why)
        list(APPEND bad "${f}: ${line} (${why})")
      endif()
    endforeach()
    # The target test, outside the per-target files.
    if(NOT f MATCHES "/(web|desktop)/[^/]*$")
      file(STRINGS ${ROOT}/${f} lines REGEX "EMSCRIPTEN|#[ \t]*include[ \t]*<emscripten")
      foreach(line IN LISTS lines)
        list(APPEND bad "${f}: ${line} (target-specific: belongs in a desktop/ or web/ file)")
      endforeach()
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "includes that break the layering:\n${msg}")
endif()
