# The Debian package of the programs, made by `cpack -G DEB` in a native
# build (scripts/package does it): the programs, table-sim and
# shared-library components,
# linked against Debian's own shared libraries, whose packages
# dpkg-shlibdeps turns into the Depends line.
if(WIN32)
  return()
endif()
set(CPACK_PACKAGE_NAME yunfan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Yunfan")
set(CPACK_PACKAGE_CONTACT "Yunfan developers <yunfan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plays card tables in a game client unattended (云帆桌伴)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "yunfan finds a card table's window, looks for the table's buttons in its\n"
    "image and clicks them while the window is open. yfvision is its\n"
    "image-recognition library from the command line, libyunfan-vision.so\n"
    "the same library for any language that calls C (yunfan/vision.h), and\n"
    "table-sim a stand-in table to try them on.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://yunfan.example.org/")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};yunfan;programs;/"
                                 "${PROJECT_BINARY_DIR};yunfan;table-sim;/"
                                 "${PROJECT_BINARY_DIR};yunfan;shared-library;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The main window's Song face is drawn in this one where the system has no
# other.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)
include(CPack)
