# The economy report renders from a small batch of runs: its page and its plots.
# -DEXE=... -DSCRIPT=... -DOUT=<folder> -DDATA=<folder>
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${EXE} --headless --seeds 1-2 --jobs 2 --seconds 20 --data-dir ${DATA} --trace ${OUT}/runs.csv
                OUTPUT_FILE ${OUT}/runs.jsonl RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the runs failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${SCRIPT} --out ${OUT}/report ${OUT}/runs.jsonl ${OUT}/runs.csv
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the report failed (${rc}): ${err}")
endif()
foreach(f report.md bank.png events.png coins.png)
  if(NOT EXISTS ${OUT}/report/${f})
    message(FATAL_ERROR "the report has no ${f}")
  endif()
endforeach()
file(READ ${OUT}/report/report.md page)
if(NOT page MATCHES "\\| bank at the end \\| [0-9]+ \\([0-9]+-[0-9]+\\) \\|")
  message(FATAL_ERROR "the report's table has no bank row:\n${page}")
endif()
