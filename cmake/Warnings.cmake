# Warnings (and optionally sanitizers) for every target of the project.
add_library(sufia_options INTERFACE)
target_compile_options(sufia_options INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
# Every product and sum rounded on its own on both targets: no fused multiply-add where a
# machine has one (WebAssembly has none, so the desktop must not either), for the same bits.
target_compile_options(sufia_options INTERFACE -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(sufia_options INTERFACE -Wshadow=local)
  # GCC 12 at -O3 reports a std::string concatenation ("Line up " + std::to_string(n)) as a
  # memcpy of 2^63 bytes that may overlap itself: a known false alarm of its -Wrestrict
  # inside libstdc++, which with -Werror stops the release build.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(sufia_options INTERFACE -Wno-restrict)
  endif()
else()
  # Clang (the browser build's emscripten) names the same check differently.
  target_compile_options(sufia_options INTERFACE -Wshadow-uncaptured-local)
  # Clang 14 with libc++ 13 finds the coroutine traits only under experimental/ (see
  # platform/Coroutine.h) and says so on every routine.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
    target_compile_options(sufia_options INTERFACE -Wno-deprecated-experimental-coroutine)
  endif()
endif()
if(SUFIA_WERROR)
  target_compile_options(sufia_options INTERFACE -Werror)
endif()
if(SUFIA_SANITIZE)
  target_compile_options(sufia_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(sufia_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(sufia_options INTERFACE ${PROJECT_SOURCE_DIR})

# sufia_add_library(name SOURCES... [LINKS targets...])
function(sufia_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC sufia_options ${ARG_LINKS})
endfunction()
