# Runs a content generator into a fresh folder and requires the kept folder to hold exactly its
# output: the same file names (among those the kept globs select) and, file by file, the same
# bytes. Kept files outside the globs (sources the generator does not make) are left alone.
#
#   cmake -DGENERATOR=<program> -DOUTPUT_DIR=<scratch folder> -DKEPT_DIR=<kept folder>
#         -DREGENERATE_TARGET=<build target> [-DKEPT_GLOBS=*.png;*.json] -P CheckGeneratedFiles.cmake

foreach(variable GENERATOR OUTPUT_DIR KEPT_DIR REGENERATE_TARGET)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckGeneratedFiles.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT DEFINED KEPT_GLOBS)
  set(KEPT_GLOBS "*")
endif()

get_filename_component(generator_name "${GENERATOR}" NAME)
file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${generator_name} failed (${status})")
endif()

file(GLOB generated LIST_DIRECTORIES false RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*")
set(kept_patterns "")
foreach(glob IN LISTS KEPT_GLOBS)
  list(APPEND kept_patterns "${KEPT_DIR}/${glob}")
endforeach()
file(GLOB kept LIST_DIRECTORIES false RELATIVE "${KEPT_DIR}" ${kept_patterns})
list(SORT generated)
list(SORT kept)

set(regenerate "regenerate them with: cmake --build <build dir> --target ${REGENERATE_TARGET}")
if(NOT generated STREQUAL kept)
  message(FATAL_ERROR "${KEPT_DIR} holds [${kept}] but ${generator_name} writes [${generated}]; ${regenerate}")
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
  message(FATAL_ERROR "kept files differ from the output of ${generator_name}: ${drifted}; ${regenerate}")
endif()
list(LENGTH generated count)
message(STATUS "all ${count} kept files equal the output of ${generator_name}")
