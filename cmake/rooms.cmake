# The rooms of the house and the one direction through them, lowest first:
#
#   console, content   the PC console; the issue's Screens and catalogue
#   common             what every loop shares (the key flush, showing a
#                      Screen, express mode, the key lookup, extended keys
#                      with the help box, the closing sequence)
#   reader             the page prompt, the pager, saving an article
#   sections           the section menu loop
#   shell              the program entry and PageOne
#   door               the door's own parts and its program
#   web                the web edition's save target and program (built
#                      by emscripten only, over the shell like the door)
#   pictures           every screen to PNG and the art pack, a companion
#                      over the shell that nothing links (built where
#                      libansilove and libzip are)
#   tools              the content packer (over console's code page 437)
#
# A header is included by its room's name ("reader/reader.h"), and a room's
# library sees only its own room and the rooms it links: each library puts
# on its include path a view of its own room alone (a folder in the build
# that holds one link, named as the room, to the room's folder) and links
# the rooms below it, whose views come with them. An include that runs
# upwards, or to a room the library does not link, names a header the
# compiler cannot find, and the build fails. The test rooms_direction
# compiles such an include in every room to show it.

# The folder that shows the room alone, made at configure time.
function(quorvalis_room_view room out)
  set(view ${CMAKE_BINARY_DIR}/rooms/${room})
  if(NOT EXISTS ${view}/${room})
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${room} ${view}/${room} SYMBOLIC)
  endif()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# Puts the room's view on the target's include path (PUBLIC for a library,
# so that whoever links it sees the room too).
function(quorvalis_room target room)
  quorvalis_room_view(${room} view)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()
