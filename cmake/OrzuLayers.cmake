# Layers the build enforces.
#
# The code is read through folder-qualified includes ("text/utf8.h",
# "engine/search_engine.h"). Each library target sees only its own folder and
# the folders of the targets it links: its include root is a directory of the
# build tree holding one link, named after the folder, to that folder. A
# target's root travels to whatever links it, so
#   text <- database <- engine <- requests <- component, front
# each compile with the folders below them and nothing above: an include that
# climbs a layer names a file the compiler cannot find, and the build fails.
#
#   orzu_layer_include_root(<target> <folder>)
#     gives <target> the include root of <folder> (PUBLIC for a library,
#     PRIVATE for an executable, INTERFACE for an interface library).

function(orzu_layer_include_root target folder)
  set(root "${PROJECT_BINARY_DIR}/include_roots/${folder}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${root}>")
endfunction()
