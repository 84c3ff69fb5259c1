# CLI11, the command-line parser of yfvision and yunfan: header-only, from the
# host's libcli11-dev in every build. The cross build must not see the host's
# /usr/include as a whole (its C library would shadow MinGW's), so only the
# CLI/ folder is linked into an include root of its own.
#
#   target_link_libraries(<target> PRIVATE yf_cli11)
find_path(YF_CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)
set(_yf_cli11_root ${PROJECT_BINARY_DIR}/include/cli11)
file(MAKE_DIRECTORY ${_yf_cli11_root})
file(CREATE_LINK ${YF_CLI11_INCLUDE_DIR}/CLI ${_yf_cli11_root}/CLI SYMBOLIC)
add_library(yf_cli11 INTERFACE)
target_include_directories(yf_cli11 SYSTEM INTERFACE ${_yf_cli11_root})
