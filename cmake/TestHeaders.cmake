# GoogleTest for the test binaries, and the headers every test file starts
# with, parsed once a binary instead of once a file.
#
# Natively the test binaries link Debian's prebuilt GoogleTest; the Windows
# build and the ThreadSanitizer build, whose runtime must see every lock,
# compile it from its sources.
if(YF_BUILD_TESTS AND NOT TARGET GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING OR YF_SANITIZE_THREAD)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(library gtest gtest_main)
      target_compile_options(${library} PRIVATE -Wno-error)
    endforeach()
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

function(yf_precompile_test_headers target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <array> <chrono> <cstdint>
                            <filesystem> <fstream> <functional> <optional> <random> <set> <string> <thread>
                            <vector>)
endfunction()
