# Third-party libraries, all from Debian's packages (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
# The configuration file's TOML reader (Debian: libtomlplusplus-dev), header-only here.
pkg_check_modules(TOMLPLUSPLUS REQUIRED IMPORTED_TARGET tomlplusplus)
if(SUFIA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SUFIA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
find_package(nlohmann_json 3 REQUIRED)
find_package(CURL REQUIRED)
# The window, its drawing, text and sound (Debian: libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
# libepoxy-dev libglm-dev libstb-dev; the UI font comes from fonts-dejavu-core).
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(GLM REQUIRED IMPORTED_TARGET glm)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
set(SUFIA_UI_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH
    "TrueType font of the UI text (fonts-dejavu-core)")
# ODE 0.16 for the physics backend, built from Debian's source by scripts/install-ode.sh.
include(${CMAKE_CURRENT_LIST_DIR}/Ode.cmake)
