# The real terminal: bytes sent for a read-through of the issue, and the
# time from a key to its frame.
if(TARGET qv_terminal AND TARGET qv_magazine)
  add_executable(bench_terminal ${CMAKE_CURRENT_SOURCE_DIR}/bench_terminal.cpp)
  target_link_libraries(bench_terminal PRIVATE qv_magazine qv_content qv_console_scripted qv_render qv_keys)
  set_target_properties(bench_terminal PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
