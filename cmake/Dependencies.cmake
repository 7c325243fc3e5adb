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
