# The reader's start: exec to the cover written in a pseudo-terminal,
# against cat of the same bytes; memory and page faults beside it.
if(TARGET quorvalis)
  add_executable(bench_start ${CMAKE_CURRENT_SOURCE_DIR}/bench_start.cpp)
  target_link_libraries(bench_start PRIVATE qv_test_support util)
  target_compile_definitions(bench_start PRIVATE QUORVALIS_PATH="$<TARGET_FILE:quorvalis>")
  add_dependencies(bench_start quorvalis)
  set_target_properties(bench_start PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
