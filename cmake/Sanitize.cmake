# Sanitizer builds of the native tree, each in a build folder of its own (CMakePresets.json):
#   ORVANTA_SANITIZE  preset "sanitize": AddressSanitizer and UndefinedBehaviorSanitizer on every
#                     native target, so that every native test runs under them (make test-sanitize).
#   ORVANTA_FUZZ      preset "fuzz" (clang only): the same, plus libFuzzer's coverage
#                     instrumentation, and the fuzz targets of fuzz/ (make fuzz).
# UBSan halts on its first finding in both, so that a finding fails the test or the fuzz run that
# met it. What the sanitizers are told at run time (leak checking, suppressions) is set by
# scripts/run-sanitize-tests and fuzz/run, not here. Does nothing for the web build.
option(ORVANTA_SANITIZE "AddressSanitizer + UndefinedBehaviorSanitizer on every native target" OFF)
option(ORVANTA_FUZZ "libFuzzer targets (fuzz/), built with clang under ASan + UBSan" OFF)

if(EMSCRIPTEN OR NOT (ORVANTA_SANITIZE OR ORVANTA_FUZZ))
  return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Part of clang's "undefined", not of g++'s: a float converted to an integer it does not fit.
  add_compile_options(-fsanitize=float-cast-overflow)
  add_link_options(-fsanitize=float-cast-overflow)
endif()

if(ORVANTA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANTA_FUZZ needs clang (libFuzzer): configure with the fuzz preset")
  endif()
  # Coverage feedback for everything the targets reach; only the targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ORVANTA_SANITIZE)
  # Mesa unloads its DRI driver (llvmpipe) when the last EGL display goes, and LeakSanitizer,
  # which looks at exit, then no longer sees the driver's own globals that still point at what it
  # allocated: each GPU test would report the driver's few blocks as leaked from an "unknown
  # module", which no suppression can name. Loading the driver ahead of the program keeps it
  # mapped to the end. Test commands and build steps that run our executables go through this
  # (CMake's emulator hook); the ASan runtime must come first among preloaded libraries.
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libasan.so
                  OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_file(ORVANTA_MESA_DRI_DRIVER swrast_dri.so
            PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri" /usr/lib/dri NO_DEFAULT_PATH)
  if(ORVANTA_MESA_DRI_DRIVER AND EXISTS "${asan_runtime}")
    set(CMAKE_CROSSCOMPILING_EMULATOR env "LD_PRELOAD=${asan_runtime} ${ORVANTA_MESA_DRI_DRIVER}")
  else()
    message(WARNING "Mesa's swrast_dri.so or the ASan runtime not found: GPU tests will report the driver's blocks as leaks")
  endif()
endif()
