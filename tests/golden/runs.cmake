# The golden runs, "stage:seed:seconds:file" (the file holds the state hash they end in).
# Every desktop build (tests/CMakeLists.txt) and the page under node (app/web/Page.cmake) play
# them. The third plays through a fever: its event, the chest, the spurt and the clearing.
set(SUFIA_GOLDEN_RUNS medal:1:45:medal-seed1-45s time:2:60:time-seed2-60s medal:9:360:medal-seed9-360s-fever)
