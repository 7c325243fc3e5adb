# The economy report renders from a small batch of runs: its page, with the build, seeds and
# command that made it, and its plots.
# -DEXE=... -DSCRIPT=... -DOUT=<folder> -DDATA=<folder>
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${EXE} --headless --seeds 1-2 --jobs 2 --seconds 20 --data-dir ${DATA} --trace ${OUT}/runs.csv
                OUTPUT_FILE ${OUT}/runs.jsonl RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the runs failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${EXE} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${SCRIPT} --out ${OUT}/report --build "${version}" --command "sufia --headless --seeds 1-2 --seconds 20"
                        ${OUT}/runs.jsonl ${OUT}/runs.csv
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the report failed (${rc}): ${err}")
endif()
foreach(f report.md bank.png field.png payback.png events.png prizes.png coins.png)
  if(NOT EXISTS ${OUT}/report/${f})
    message(FATAL_ERROR "the report has no ${f}")
  endif()
endforeach()
file(READ ${OUT}/report/report.md page)
foreach(want "\\| bank at the end \\| [0-9]+ \\([0-9]+-[0-9]+\\) \\|"
             "\\| down the side gaps per 10 min \\| [0-9]+ "
             "\\| swept by the fever's clearing per 10 min \\| [0-9]+ "
             "\\| plays with a fever \\| [0-9]+ % \\|"
             "\\| minutes to the first fever \\(all plays\\) \\| [^|]*none in [0-9]+ % \\|"
             "- build: ${version} \\(rules version [0-9]+\\)"
             "- medal stage, sensible: seeds 1-2"
             "- command: `sufia --headless --seeds 1-2 --seconds 20`")
  if(NOT page MATCHES "${want}")
    message(FATAL_ERROR "the report's page has no match for ${want}:\n${page}")
  endif()
endforeach()
