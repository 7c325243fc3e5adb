# The golden runs, "stage:seed:seconds:file" (the file holds the state hash they end in).
# Every desktop build (tests/CMakeLists.txt) and the page under node (app/web/Page.cmake) play
# them. The third plays through a fever: its event, the chest, the spurt and the clearing.
set(SUFIA_GOLDEN_RUNS medal:1:45:medal-seed1-45s time:2:60:time-seed2-60s medal:2:360:medal-seed2-360s-fever)

# One test per golden run, named <prefix>.<file>: `exe` with `lead`, then the run's --stage,
# --seed and --seconds, then `tail` (both lists, either empty).
function(sufia_golden_tests prefix exe lead tail)
  foreach(golden IN LISTS SUFIA_GOLDEN_RUNS)
    string(REPLACE ":" ";" golden "${golden}")
    list(GET golden 0 stage)
    list(GET golden 1 seed)
    list(GET golden 2 seconds)
    list(GET golden 3 file)
    set(args ${lead} --stage ${stage} --seed ${seed} --seconds ${seconds} ${tail})
    add_test(NAME ${prefix}.${file} COMMAND ${CMAKE_COMMAND} -DEXE=${exe} "-DARGS=${args}"
             -DGOLDEN=${PROJECT_SOURCE_DIR}/tests/golden/${file}.hash -P ${PROJECT_SOURCE_DIR}/tests/golden.cmake)
  endforeach()
endfunction()
