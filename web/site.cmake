# Writes the site: the folder holds exactly the files named (FILES, split
# by "|"), nothing left from an earlier build.
string(REPLACE "|" ";" files "${FILES}")
foreach(file ${files})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing; the emulator's files come from npm ci in web/ (make web runs it)")
  endif()
endforeach()
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
file(COPY ${files} DESTINATION ${SITE})
