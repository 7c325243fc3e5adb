# The browser build's libraries: built with emscripten from Debian's source packages by
# scripts/install-web-deps.sh into a cache outside the work tree, under the same target names
# the desktop build gets from pkg-config, so the runtime's CMake is the same for both.
# Header-only libraries come from Debian's own packages (their folders only, never all of
# /usr/include, which holds the build machine's C library).
if(DEFINED ENV{SUFIA_WEB_CACHE})
  set(_web_cache "$ENV{SUFIA_WEB_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_web_cache "$ENV{XDG_CACHE_HOME}/sufia-web")
else()
  set(_web_cache "$ENV{HOME}/.cache/sufia-web")
endif()
set(SUFIA_WEB_PREFIX "${_web_cache}/current/prefix" CACHE PATH
    "Emscripten-built libraries (scripts/install-web-deps.sh)")
if(NOT EXISTS "${SUFIA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${SUFIA_WEB_PREFIX}: run scripts/install-web-deps.sh first")
endif()

# Debian's header-only libraries, each folder linked into one include root of the build.
set(_host_headers "${PROJECT_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_host_headers}")
foreach(dir toml++ glm nlohmann CLI stb)
  if(EXISTS "/usr/include/${dir}" AND NOT EXISTS "${_host_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${_host_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(_sufia_web_lib name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_libs "")
  foreach(l IN LISTS ARG_LIBS)
    if(NOT EXISTS "${SUFIA_WEB_PREFIX}/lib/${l}")
      message(FATAL_ERROR "Missing ${SUFIA_WEB_PREFIX}/lib/${l}: run scripts/install-web-deps.sh")
    endif()
    list(APPEND _libs "${SUFIA_WEB_PREFIX}/lib/${l}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${_libs}" INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

_sufia_web_lib(PkgConfig::SDL2 INCLUDES "${SUFIA_WEB_PREFIX}/include/SDL2" LIBS libSDL2.a)
_sufia_web_lib(PkgConfig::SDL2_TTF INCLUDES "${SUFIA_WEB_PREFIX}/include/SDL2" LIBS libSDL2_ttf.a libfreetype.a)
_sufia_web_lib(PkgConfig::SDL2_MIXER INCLUDES "${SUFIA_WEB_PREFIX}/include/SDL2" LIBS libSDL2_mixer.a)
# ODE's colliders come from a libccd of their own when the prefix has one (else ODE's copy).
if(EXISTS "${SUFIA_WEB_PREFIX}/lib/libccd.a")
  _sufia_web_lib(PkgConfig::ODE INCLUDES "${SUFIA_WEB_PREFIX}/include" LIBS libode.a libccd.a)
else()
  _sufia_web_lib(PkgConfig::ODE INCLUDES "${SUFIA_WEB_PREFIX}/include" LIBS libode.a)
endif()
_sufia_web_lib(SQLite::SQLite3 INCLUDES "${SUFIA_WEB_PREFIX}/include" LIBS libsqlite3.a)
# WebGL2 needs no loader: emscripten's GLES3 headers and bindings.
_sufia_web_lib(PkgConfig::EPOXY)
_sufia_web_lib(PkgConfig::TOMLPLUSPLUS INCLUDES "${_host_headers}")
_sufia_web_lib(PkgConfig::GLM INCLUDES "${_host_headers}")
_sufia_web_lib(PkgConfig::STB INCLUDES "${_host_headers}/stb")
_sufia_web_lib(nlohmann_json::nlohmann_json INCLUDES "${_host_headers}")
_sufia_web_lib(CLI11::CLI11 INCLUDES "${_host_headers}")

# The UI font is packed into the page's files under this name.
set(SUFIA_UI_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH
    "TrueType font of the UI text, packed into the page (fonts-dejavu-core)")
set(SUFIA_UI_FONT "/fonts/ui.ttf")

# EM_ASM blocks name their arguments $0, $1...
target_compile_options(sufia_options INTERFACE -Wno-dollar-in-identifier-extension)
