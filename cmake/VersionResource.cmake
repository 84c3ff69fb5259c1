# The version resource of a Windows executable.
#
#   yf_version_resource(<target> DESCRIPTION <text> [ICON <file.ico>])
#
# compiles a VERSIONINFO block into <target>: the project's version as file
# and product version, the product's name, the file's description and name,
# and, with ICON, the icon Explorer shows for the file. The product name is
# written as \x escapes so that windres reads it whatever the code page.
# Nothing happens outside Windows builds.
function(yf_version_resource target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;ICON" "")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "yf_version_resource needs a DESCRIPTION")
  endif()
  enable_language(RC)
  set(YF_RC_TARGET ${target})
  set(YF_RC_FILE_NAME ${target}${CMAKE_EXECUTABLE_SUFFIX})
  set(YF_RC_DESCRIPTION ${arg_DESCRIPTION})
  # 云帆桌伴
  set(YF_RC_PRODUCT_NAME "\\x4e91\\x5e06\\x684c\\x4f34")
  set(YF_RC_ICON_LINE "")
  if(arg_ICON)
    get_filename_component(icon ${arg_ICON} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    # The lowest-numbered icon is the one Explorer shows.
    set(YF_RC_ICON_LINE "1 ICON \"${icon}\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${YF_VERSION_RC_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
set(YF_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)
