# The browser page: index.html, index.js and index.wasm in build/<preset>/page/, the UI font
# packed inside, with the page's own files beside them (phone.js, the manifest and its icons,
# the service worker sw.js) and a gzip and a brotli copy of each. Serve that folder with any
# static web server (web/serve.mjs sends the compressed copies).
add_executable(sufia_page ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/PageReport.cpp
               ${CMAKE_CURRENT_LIST_DIR}/PageTextBox.cpp)
target_link_libraries(sufia_page PRIVATE sufia_host nlohmann_json::nlohmann_json)
target_compile_definitions(sufia_page PRIVATE SUFIA_VERSION="${PROJECT_VERSION}")
# The leaderboard server the page reports to ("" = offline, or ?online= in the page's address).
set(SUFIA_ONLINE_URL "" CACHE STRING "The online leaderboard's address built into the page")
if(SUFIA_ONLINE_URL)
  target_compile_definitions(sufia_page PRIVATE SUFIA_ONLINE_URL="${SUFIA_ONLINE_URL}")
endif()
set(_shell "${PROJECT_SOURCE_DIR}/web/shell.html")
target_link_options(sufia_page PRIVATE
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_sufia_start,_sufia_ready,_sufia_bank,_sufia_stage_bank,_sufia_scene,_sufia_seed,_sufia_time_left,_sufia_persistent,_sufia_now,_sufia_play_seed,_sufia_results,_sufia_ui_report,_sufia_field_report,_sufia_online,_sufia_online_name
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8
  # The online leaderboard's requests go through the browser's fetch.
  -sFETCH=1
  --js-library "${PROJECT_SOURCE_DIR}/web/page_library.js"
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sENVIRONMENT=web
  # The page stays as written (this emscripten cannot minify it).
  -sMINIFY_HTML=0
  --embed-file "${SUFIA_UI_FONT_FILE}@${SUFIA_UI_FONT}"
  --shell-file "${_shell}")
set_target_properties(sufia_page PROPERTIES
  OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/page"
  LINK_DEPENDS "${_shell};${PROJECT_SOURCE_DIR}/web/page_library.js")

# The icons are drawn by the game's own art, by a program for node run at build time.
add_executable(sufia_icons ${CMAKE_CURRENT_LIST_DIR}/Icons.cpp)
target_link_libraries(sufia_icons PRIVATE sufia_scenes PkgConfig::STB)
target_link_options(sufia_icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
set(_page_dir "${PROJECT_BINARY_DIR}/page")
set(_web "${PROJECT_SOURCE_DIR}/web")
# Icons, the page's own files, the service worker with this version's hash, the compressed
# copies: again whenever the game's files or the page's own change.
add_custom_command(OUTPUT ${_page_dir}/sw.js
  COMMAND node --no-experimental-fetch $<TARGET_FILE:sufia_icons> ${_page_dir}
  COMMAND node ${_web}/finish_page.mjs ${_page_dir} ${_web}
  DEPENDS $<TARGET_FILE:sufia_page> $<TARGET_FILE:sufia_icons> ${_web}/phone.js ${_web}/sw.js
    ${_web}/manifest.webmanifest ${_web}/finish_page.mjs
  VERBATIM)
add_custom_target(sufia_page_files ALL DEPENDS ${_page_dir}/sw.js)

# The page in Debian's Chromium (ctest --test-dir build/web).
add_test(NAME browser COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-test.sh ${PROJECT_BINARY_DIR}/page)
# The daily stage is played out (its clock run fast) before the desktop's verifier checks it.
set_tests_properties(browser PROPERTIES TIMEOUT 3000)
# A whole time stage in wall time (five minutes and more): ctest -L long.
add_test(NAME browser_time_stage COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-test.sh ${PROJECT_BINARY_DIR}/page --time-stage)
set_tests_properties(browser_time_stage PROPERTIES TIMEOUT 900 LABELS long)
# The page against a real leaderboard server: the player's name asked for, typed in the page's
# text box, saved and refused when taken; then a time stage and a daily stage ranked, one of them
# played while the server was down and sent after the page and the server came back.
add_test(NAME browser.online COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-online-test.sh ${PROJECT_BINARY_DIR}/page)
set_tests_properties(browser.online PROPERTIES TIMEOUT 1500)
# The headless game as a node program of this build: it plays the desktop's golden runs and
# must end each on the same state hash, so the page and the desktop share one physics
# (scripts/ode-recipe.sh builds ODE for both).
add_executable(sufia_headless_node ${CMAKE_CURRENT_LIST_DIR}/HeadlessNode.cpp)
target_link_libraries(sufia_headless_node PRIVATE sufia_sim)
# The session links the online client, whose requests go through emscripten's fetch.
target_link_options(sufia_headless_node PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sFETCH=1)
include(${PROJECT_SOURCE_DIR}/tests/golden/runs.cmake)
sufia_golden_tests(golden.node node "--no-experimental-fetch;$<TARGET_FILE:sufia_headless_node>" "")

# All three run the test's npm client from web/test and may build the desktop game: one at a
# time, so none finds another's half-made folder.
set_tests_properties(browser browser_time_stage browser.online PROPERTIES RESOURCE_LOCK sufia_web_test)
