# Third-party libraries, all from Debian's packages (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
if(SUFIA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SUFIA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
# ODE 0.16 (libode-dev) for the physics backend.
pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)
