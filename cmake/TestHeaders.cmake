# GoogleTest for the test binaries, and the headers every test file starts
# with, parsed once a binary instead of once a file.
#
# Natively the test binaries link Debian's prebuilt GoogleTest (its locks are
# pthread calls, which ThreadSanitizer sees uninstrumented); the Windows build
# compiles it from its sources.
if(YF_BUILD_TESTS AND NOT TARGET GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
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

# A test binary: the headers every test file starts with, parsed once. Its
# files are compiled a dozen to a unit like every target's (YF_UNITY_BUILD),
# so what they share (GoogleTest's templates, the helpers of the support
# code) is compiled once a unit; each test file keeps its helpers in a
# namespace named after the file, so the files of a unit never meet.
function(yf_test_binary target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <array> <chrono> <cstdint>
                            <filesystem> <fstream> <functional> <optional> <random> <set> <string> <thread>
                            <vector>)
  # The tests' own code needs no more than light optimisation; the libraries
  # they test keep their build's.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()
