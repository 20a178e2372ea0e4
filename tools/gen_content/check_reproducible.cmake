# Runs orvanta-gen-content into a fresh folder and requires the kept content folder to hold exactly its
# output: every generated file present with the same bytes, and no kept image, map, atlas, skeleton,
# data URI or manifest that the generator no longer writes. Files the generator does not make (the font, its source note and licence)
# are left out of the comparison.
#
#   cmake -DGENERATOR=<orvanta-gen-content> -DOUTPUT_DIR=<scratch folder> -DKEPT_DIR=<content folder>
#         -P check_reproducible.cmake

foreach(variable GENERATOR OUTPUT_DIR KEPT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_reproducible.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvanta-gen-content failed (${status})")
endif()

file(GLOB generated LIST_DIRECTORIES false RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*")
file(GLOB kept LIST_DIRECTORIES false RELATIVE "${KEPT_DIR}" "${KEPT_DIR}/*.png" "${KEPT_DIR}/*.json" "${KEPT_DIR}/*.tmx"
     "${KEPT_DIR}/*.atlas" "${KEPT_DIR}/*.base64.txt")
list(SORT generated)
list(SORT kept)

set(regenerate "regenerate them with: cmake --build <build dir> --target orvanta-content")
if(NOT generated STREQUAL kept)
  message(FATAL_ERROR "${KEPT_DIR} holds [${kept}] but the generator writes [${generated}]; ${regenerate}")
endif()

set(drifted "")
foreach(name IN LISTS generated)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT_DIR}/${name}" "${KEPT_DIR}/${name}"
                  RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    list(APPEND drifted "${name}")
  endif()
endforeach()
if(drifted)
  message(FATAL_ERROR "kept content differs from the generator's output: ${drifted}; ${regenerate}")
endif()
list(LENGTH generated count)
message(STATUS "all ${count} kept content files equal the generator's output")
