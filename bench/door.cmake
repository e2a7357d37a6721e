# The door: many callers at once, each a door process in a pseudo-terminal
# of its own; key-to-frame latency and memory per process.
if(TARGET quorvalis-door)
  add_executable(bench_door ${CMAKE_CURRENT_SOURCE_DIR}/bench_door.cpp)
  target_link_libraries(bench_door PRIVATE qv_test_support util)
  target_compile_definitions(bench_door PRIVATE QUORVALIS_DOOR_PATH="$<TARGET_FILE:quorvalis-door>")
  add_dependencies(bench_door quorvalis-door)
  set_target_properties(bench_door PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
