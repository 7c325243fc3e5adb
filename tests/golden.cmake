# A seeded headless run must end in the same state on every machine and in every build
# (debug, release, sanitizers): its state hash is compared with the one checked in.
# -DEXE=... -DARGS=... -DGOLDEN=<file>. When a change of the game's rules or content moves
# the hash on purpose, write the new hash into the file in the same commit.
execute_process(COMMAND ${EXE} ${ARGS} --json RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run failed (${rc}): ${err}")
endif()
if(NOT out MATCHES "\"state_hash\":\"([0-9a-f]+)\"")
  message(FATAL_ERROR "no state hash in: ${out}")
endif()
set(got ${CMAKE_MATCH_1})
file(READ ${GOLDEN} want)
string(STRIP "${want}" want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "state hash ${got}, the golden run ends in ${want} (${GOLDEN})")
endif()
