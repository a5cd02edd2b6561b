# The sample's staging check: files of different kinds or source folders may share a stem
# in different folders, but two files that would be staged as one bundle (the same folder
# and stem, also when they differ only in case) stop the configure step, naming both.
# Run with -DSOURCE=<source folder> -DWORK=<scratch folder>.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs the claims, one "<name>|<file>" each, in a fresh CMake; sets <status> and <output>.
function(claim_all status output)
  set(script "include(\"${SOURCE}/cmake/StagedBundles.cmake\")\n")
  foreach(claim ${ARGN})
    string(REPLACE "|" ";" parts "${claim}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    string(APPEND script "quillon_claim_staged_bundle(demo \"${name}\" \"${file}\")\n")
  endforeach()
  file(WRITE "${WORK}/claims.cmake" "${script}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${WORK}/claims.cmake" RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(${status} "${result}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

claim_all(status output
  "addons/briskos/Bubble|templates/addons/briskos/Bubble.prefab"
  "addons/briskos/anim/Bubble|templates/addons/briskos/anim/Bubble.controller"
  "Sounds/pop|sounds/Sounds/pop.wav")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "names in different folders were refused:\n${output}")
endif()

foreach(clash
    "addons/briskos/Bubble|templates/addons/briskos/Bubble.prefab;addons/briskos/Bubble|templates/addons/briskos/Bubble.controller"
    "Sounds/pop|sounds/Sounds/pop.wav;Sounds/Pop|templates/Sounds/Pop.prefab")
  claim_all(status output ${clash})
  list(GET clash 0 first)
  list(GET clash 1 second)
  string(REGEX REPLACE "^[^|]*\\|" "" first "${first}")
  string(REGEX REPLACE "^[^|]*\\|" "" second "${second}")
  string(REPLACE "\n" " " flat "${output}")
  string(REGEX REPLACE " +" " " flat "${flat}")
  if(status EQUAL 0 OR NOT flat MATCHES "The sample files ${first} and ${second} would both be staged")
    message(FATAL_ERROR "the clash of ${first} and ${second} was not refused by name (status ${status}):\n${output}")
  endif()
endforeach()
message(STATUS "staging clashes are refused")
