# Run by CTest (cmake -P): compiles one probe a pair of rooms with the room's
# own include path, and reads every room's includes for a way around it.
include(${PLAN})
file(MAKE_DIRECTORY ${WORK})
set(faults "")

# Compiles #include "header" with the room's include path; ok is TRUE when
# it compiled, and missing TRUE when it failed for want of the header.
function(probe room header ok missing)
  string(MAKE_C_IDENTIFIER "${room}_${header}" name)
  set(source ${WORK}/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  set(flags "")
  foreach(dir ${includes_${room}})
    list(APPEND flags -I${dir})
  endforeach()
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${source}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(status EQUAL 0)
    set(${ok} TRUE PARENT_SCOPE)
  else()
    set(${ok} FALSE PARENT_SCOPE)
  endif()
  if(errors MATCHES "${header}: No such file or directory")
    set(${missing} TRUE PARENT_SCOPE)
  else()
    set(${missing} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The includes of a file that name a path of their own, around the include
# path: up a folder (a room's view leads back to the source tree through
# "ROOM/..") or from the root, in quotes or angle brackets.
function(includes_around_the_path source found)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*\\.\\.|/)")
  set(${found} "${lines}" PARENT_SCOPE)
endfunction()

# Every such form is found, and an include by the path is not.
set(ways_around "#include \"../shell/entry.h\"" "#include <reader/../shell/entry.h>" "#include </src/shell/entry.h>"
                "  #  include \"/src/shell/entry.h\"")
set(fixture ${WORK}/ways_around.h)
list(JOIN ways_around "\n" text)
file(WRITE ${fixture} "${text}\n#include \"reader/reader.h\"\n#include <string>\n")
includes_around_the_path(${fixture} found)
list(LENGTH found count)
list(LENGTH ways_around expected)
if(NOT count EQUAL expected)
  list(APPEND faults "the search for includes by a path of their own found ${count} of ${expected}: ${found}")
endif()

foreach(room ${rooms})
  foreach(other ${room} ${below_${room}})
    probe(${room} ${header_${other}} ok missing)
    if(NOT ok)
      list(APPEND faults "${room} cannot include ${header_${other}}, a room it links")
    endif()
  endforeach()
  foreach(other ${above_${room}})
    probe(${room} ${header_${other}} ok missing)
    if(ok)
      list(APPEND faults "${room} includes ${header_${other}}, a room above it, and it compiled")
    elseif(NOT missing)
      list(APPEND faults "${room} including ${header_${other}} failed, but not for want of the header")
    else()
      message(STATUS "${room} -> ${header_${other}}: not found, as it must be")
    endif()
  endforeach()
  # A path of its own (#include "../shell/shell.h", <reader/../shell/entry.h>)
  # would find a room the include path does not show.
  file(GLOB_RECURSE sources ${SOURCE}/${room}/*.h ${SOURCE}/${room}/*.cpp)
  foreach(source ${sources})
    includes_around_the_path(${source} lines)
    foreach(line ${lines})
      list(APPEND faults "${source}: ${line}: an include by a path of its own")
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the rooms' direction does not hold:\n  ${text}")
endif()
message(STATUS "every room sees itself and the rooms it links, and none above it")
