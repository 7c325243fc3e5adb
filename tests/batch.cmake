# A batch of seeds gives each seed the same run as when it is played alone.
# -DEXE=... -DDATA=<folder>
execute_process(COMMAND ${EXE} --headless --seeds 7-8 --jobs 2 --seconds 8 --bot person --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE batch ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the batch failed (${rc}): ${err}")
endif()
string(REGEX MATCHALL "\"seed\":[0-9]+" seeds "${batch}")
if(NOT seeds STREQUAL "\"seed\":7;\"seed\":8")
  message(FATAL_ERROR "want one line for seed 7, then seed 8: ${batch}")
endif()
execute_process(COMMAND ${EXE} --headless --seed 8 --seconds 8 --bot person --data-dir ${DATA} --json
                RESULT_VARIABLE rc OUTPUT_VARIABLE single ERROR_VARIABLE err)
string(REGEX MATCH "\"state_hash\":\"[0-9a-f]+\"" want "${single}")
string(REGEX MATCHALL "\"state_hash\":\"[0-9a-f]+\"" got "${batch}")
list(GET got 1 got8)
if(NOT want OR NOT got8 STREQUAL want)
  message(FATAL_ERROR "seed 8 alone ends in ${want}, in the batch in ${got8}")
endif()
