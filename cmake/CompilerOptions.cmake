# Warnings, sanitizers and static linking shared by every target of the tree.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
# CI builds with warnings as errors. Debian's headers come in as system
# headers, whose warnings are not shown; GoogleTest's sources, built for some
# presets, are not held to it (cmake/TestHeaders.cmake).
option(YF_WARNINGS_AS_ERRORS "Treat warnings in our code as errors" OFF)
if(YF_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
# In a unity build every source file is included by the unit's file, so GCC
# takes a class of a file's anonymous namespace, used by a class outside it,
# for a header's mistake.
if(YF_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

if(YF_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(YF_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the fuzz harnesses need clang (the fuzz preset)")
  endif()
  # Every library gets the coverage hooks libFuzzer steers by; only the
  # harnesses link its driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(YF_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(WIN32)
  # The .exe files must run on a machine without the MinGW runtime DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()

# Native builds link with LLVM's linker where it is installed: the test
# binaries link in well under half the time.
if(NOT CMAKE_CROSSCOMPILING)
  # A program takes from a static library whole object files, and in a unity
  # build an object holds a dozen source files: the released programs keep
  # only the functions they reach.
  add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>)
  add_link_options($<$<CONFIG:Release>:-Wl,--gc-sections>)
  find_program(YF_LLD ld.lld)
  if(YF_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
