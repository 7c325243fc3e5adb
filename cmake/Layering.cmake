# The include rules between the layers (tests/layering.cmake), checked as part of every build:
# an include that breaks them fails the build, with the file and line named. The check runs
# again whenever a source of a layer (or the check itself) changes; the `layering` test runs
# the same check.
set(sufia_layered "")
foreach(dir app server scenes board field frontend platform engine runtime)
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.hpp
       ${PROJECT_SOURCE_DIR}/${dir}/*.inl ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.cc)
  list(APPEND sufia_layered ${dir_sources})
endforeach()
set(sufia_layering_stamp ${CMAKE_BINARY_DIR}/layering.checked)
add_custom_command(
  OUTPUT ${sufia_layering_stamp}
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/tests/layering.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${sufia_layering_stamp}
  DEPENDS ${sufia_layered} ${PROJECT_SOURCE_DIR}/tests/layering.cmake
  COMMENT "Checking the include rules between the layers"
  VERBATIM)
add_custom_target(layering ALL DEPENDS ${sufia_layering_stamp})
