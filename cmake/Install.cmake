# What `cmake --install` puts in place, in two components:
#
#   programs  yunfan and yfvision and, off Windows, the desktop entry and
#             the icon;
#   table-sim the stand-in table;
#   library   the image library for other programs: the static libraries of
#             core, platform, bitmap, vision and input, the headers a program
#             reaches from theirs, a CMake package (find_package(Yunfan),
#             then Yunfan::vision and friends) and a pkg-config file;
#   shared-library  the C interface: libyunfan-vision.so (yunfan-vision.dll
#             and its import library) and yunfan/vision.h.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Headers go under include/yunfan/, kept in their layer folders, so that
# "vision/recognition_object.h" reads the same in and out of this tree.
set(YF_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/yunfan)
set(YF_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Yunfan)

# The headers named (a folder stands for all its headers), and every header
# of this tree they include, to the end: the platform layer is installed only
# as far as it is reached. Worked out at each configure (every scripts/test
# and scripts/package run configures), not at each edit of a header, which
# would configure the tree again on every such build.
function(yf_reachable_headers out)
  set(pending)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "\\.h$")
      list(APPEND pending ${item})
    else()
      file(GLOB found RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${item}/*.h)
      list(APPEND pending ${found})
    endif()
  endforeach()
  set(seen)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^#include \"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      if(EXISTS ${PROJECT_SOURCE_DIR}/${included})
        list(APPEND pending ${included})
      elseif(NOT included STREQUAL "core/version.h")
        message(FATAL_ERROR "${header} includes ${included}, which is not in the source tree")
      endif()
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(YF_LIBRARY_TARGETS yf_core yf_platform yf_bitmap yf_vision yf_input)
foreach(target IN LISTS YF_LIBRARY_TARGETS)
  string(REPLACE "yf_" "" name ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  add_library(Yunfan::${name} ALIAS ${target})
endforeach()
install(TARGETS ${YF_LIBRARY_TARGETS} EXPORT YunfanTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        INCLUDES DESTINATION ${YF_INSTALL_INCLUDE_DIR})

# Beside the layers' own headers, what a program needs to name a window and
# read its command line as the library's programs do.
yf_reachable_headers(YF_INSTALLED_HEADERS core bitmap vision input platform/window.h
                     platform/arguments.h)
foreach(header IN LISTS YF_INSTALLED_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${YF_INSTALL_INCLUDE_DIR}/${folder}
          COMPONENT library)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/core/generated/core/version.h
        DESTINATION ${YF_INSTALL_INCLUDE_DIR}/core COMPONENT library)

install(EXPORT YunfanTargets NAMESPACE Yunfan:: DESTINATION ${YF_INSTALL_CMAKE_DIR}
        COMPONENT library)
if(WIN32)
  set(YF_CONFIG_FINDS_SYSTEM_LIBRARIES FALSE)
else()
  set(YF_CONFIG_FINDS_SYSTEM_LIBRARIES TRUE)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/YunfanConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/YunfanConfig.cmake
                              INSTALL_DESTINATION ${YF_INSTALL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/YunfanConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/YunfanConfig.cmake ${PROJECT_BINARY_DIR}/YunfanConfigVersion.cmake
        DESTINATION ${YF_INSTALL_CMAKE_DIR} COMPONENT library)

# pkg-config: the static libraries in link order, then what they link.
if(WIN32)
  set(YF_PC_REQUIRES "")
  set(YF_PC_SYSTEM_LIBS "-lgdi32 -luser32 -lshell32 -lcomctl32 -lwindowscodecs -lole32")
else()
  set(YF_PC_REQUIRES "x11 x11-xcb xcb xext xcomposite xdamage freetype2 fontconfig libpng libjpeg")
  set(YF_PC_SYSTEM_LIBS "-lfltk -lgif -pthread")
endif()
# The prefix is found from the file's own place, wherever it was installed.
string(REGEX REPLACE "[^/]+" ".." YF_PC_UP "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
configure_file(${CMAKE_CURRENT_LIST_DIR}/yunfan.pc.in ${PROJECT_BINARY_DIR}/yunfan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/yunfan.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT library)

# The C interface: the shared library (with its import library on Windows)
# and its one header, in a component of its own, which the .deb and the
# Windows zip carry.
if(TARGET yunfan_vision)
  install(TARGETS yunfan_vision LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT shared-library
                                RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT shared-library
                                ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT shared-library)
  install(FILES ${PROJECT_SOURCE_DIR}/capi/include/yunfan/vision.h DESTINATION ${YF_INSTALL_INCLUDE_DIR}
          COMPONENT shared-library)
endif()

# The programs; table-sim, which the Windows zip leaves out, in a component
# of its own.
install(TARGETS yunfan yfvision RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
if(TARGET table-sim)
  install(TARGETS table-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT table-sim)
endif()
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/app/yunfan.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
  install(FILES ${PROJECT_SOURCE_DIR}/app/yunfan.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps COMPONENT programs)
endif()
