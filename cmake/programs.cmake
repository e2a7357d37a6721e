# The programs carry the C++ runtime inside them. Loaded as a shared
# library it costs every start the dynamic loader's work on its
# relocations (some 1,800), more page faults and more memory; linked in,
# only what the program uses comes along. Not under the sanitizers, which
# bring their own runtime, nor in the browser.
function(quorvalis_program target)
  if(NOT QUORVALIS_SANITIZE AND NOT QUORVALIS_FUZZ AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
