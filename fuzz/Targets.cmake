# The fuzz targets, shared by fuzz/CMakeLists.txt (which builds them) and the game's build
# (which runs each for a few seconds as a test).
set(SUFIA_FUZZ_TARGETS replay settings store command_line field server_request http_framing player_name)
