# What the Windows build (preset windows, cmake/toolchain-mingw-w64.cmake) takes from outside the
# tree, built for Windows here because Debian ships them for Linux only:
#   - Brotli, from its source as scripts/setup-windows fetched it (build/windows-deps/brotli;
#     1.0.9-2 without Debian's later decoder fix, see there: it decodes only our own streams);
#   - GoogleTest, from Debian's sources in /usr/src/googletest;
#   - the header-only nlohmann-json, xxHash (used inline) and stb_image, through a folder of links (the cross compiler must not see
#     /usr/include whole, which would mix glibc headers in);
#   - the WebView2 SDK when scripts/setup-windows could fetch it: ORVANTA_WEBVIEW2_SDK is then
#     its folder, and empty otherwise.
# The catalogue embedder runs on the build machine: ORVANTA_HOST_TOOLS names the native build's
# tools folder that holds orvanta-embed.
set(ORVANTA_WINDOWS_DEPS "${CMAKE_SOURCE_DIR}/build/windows-deps" CACHE PATH "what scripts/setup-windows fetched")
set(ORVANTA_HOST_TOOLS "${CMAKE_SOURCE_DIR}/build/native/tools" CACHE PATH "the native build's tools")

set(brotli "${ORVANTA_WINDOWS_DEPS}/brotli/c")
if(NOT EXISTS "${brotli}/dec/decode.c")
  message(FATAL_ERROR "${brotli} holds no Brotli source: run scripts/setup-windows (make windows does)")
endif()
file(GLOB brotli_sources "${brotli}/common/*.c" "${brotli}/dec/*.c" "${brotli}/enc/*.c")
add_library(orvanta_brotli STATIC ${brotli_sources})
target_include_directories(orvanta_brotli SYSTEM PUBLIC "${brotli}/include")
target_compile_options(orvanta_brotli PRIVATE -w)  # third-party code: its warnings are not ours
# The name the shell links Brotli by natively (pkg-config).
add_library(PkgConfig::BROTLI ALIAS orvanta_brotli)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
# It names its targets GTest::gtest_main and GTest::gmock as find_package(GTest) does natively.

set(links "${CMAKE_BINARY_DIR}/orvanta_system_headers")
file(MAKE_DIRECTORY "${links}")
foreach(header IN ITEMS nlohmann xxhash.h stb)
  if(NOT EXISTS "${links}/${header}")
    file(CREATE_LINK "/usr/include/${header}" "${links}/${header}" SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM "${links}")

set(ORVANTA_WEBVIEW2_SDK "")
if(EXISTS "${ORVANTA_WINDOWS_DEPS}/webview2/build/native/include/WebView2.h")
  set(ORVANTA_WEBVIEW2_SDK "${ORVANTA_WINDOWS_DEPS}/webview2/build/native")
  message(STATUS "WebView2 SDK: ${ORVANTA_WEBVIEW2_SDK}")
  # WebView2.h includes "EventToken.h", which mingw-w64 spells in lower case.
  if(NOT EXISTS "${links}/EventToken.h")
    file(CREATE_LINK "/usr/${ORVANTA_MINGW_PREFIX}/include/eventtoken.h" "${links}/EventToken.h" SYMBOLIC)
  endif()
else()
  message(STATUS "WebView2 SDK absent: orvanta.exe is built without its web view host")
endif()

# Statically linked, so that orvanta.exe and the test programs need no mingw-w64 DLL beside them.
add_link_options(-static -static-libgcc -static-libstdc++)
