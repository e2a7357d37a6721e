# The pictures: the whole run of quorvalis-pictures, every screen walked and
# drawn, the pack and the index, timed.
if(TARGET qv_pictures)
  add_executable(bench_pictures ${CMAKE_CURRENT_SOURCE_DIR}/bench_pictures.cpp)
  target_link_libraries(bench_pictures PRIVATE qv_pictures qv_test_support)
  set_target_properties(bench_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
