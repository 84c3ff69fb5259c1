# Include roots that keep the layers' arrows pointing down.
#
#   yf_expose_headers(<target> <folder> [HEADERS <file>...] [PRIVATE_TREE])
#
# links the headers of <folder> (all its *.h, or the HEADERS named, which may
# lie in its subfolders) into an include root of <target>'s own in the build
# tree, as <folder>/<file>, and
# puts that root on <target>'s public include path. A library then sees its
# own headers and those of the libraries it links, and nothing else: an
# include of a layer above, or of a platform's private headers, does not
# compile. PRIVATE_TREE also gives the target's own sources the whole folder,
# subfolders included (the platform's win32/ and x11/ headers).
function(yf_expose_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "PRIVATE_TREE" "" "HEADERS")
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  if(NOT arg_HEADERS)
    file(GLOB arg_HEADERS CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS arg_HEADERS)
    get_filename_component(subfolder ${root}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${subfolder})
    file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  # Installed headers are found through the install's own include folder.
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  if(arg_PRIVATE_TREE)
    set(private ${PROJECT_BINARY_DIR}/include/${target}-private)
    file(REMOVE_RECURSE ${private})
    get_filename_component(parent ${private}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${private}/${folder} SYMBOLIC)
    target_include_directories(${target} PRIVATE ${private})
  endif()
endfunction()
