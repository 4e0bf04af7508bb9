# Layers the build enforces.
#
# The code is read through folder-qualified includes ("text/utf8.h",
# "engine/search_engine.h"). Each library target sees only its own folder and
# the folders of the targets it links: its include root is a directory of the
# build tree holding one link, named after the folder, to that folder. A
# target's root travels to whatever links it, so
#   text/regex <- text <- database <- engine <- requests <- component, front
# each compile with the folders below them and nothing above: an include that
# climbs a layer names a file the compiler cannot find, and the build fails.
#
#   orzu_layer_include_root(<target> <folder>)
#     gives <target> the include root of <folder> (PUBLIC for a library,
#     PRIVATE for an executable, INTERFACE for an interface library).

function(orzu_layer_include_root target folder)
  # A nested folder (text/regex) has a root of its own: include_roots/text.regex.
  string(REPLACE "/" "." root_name "${folder}")
  set(root "${CMAKE_BINARY_DIR}/include_roots/${root_name}")
  if(NOT EXISTS "${root}/${folder}")
    get_filename_component(link_parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${link_parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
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
