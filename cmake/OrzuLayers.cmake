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
# Before that, each layer's library checks its folder's includes
# (cmake/OrzuLayerCheck.cmake), so that the failure names the rule it
# breaks: "requests/ may not include front/".
#
#   orzu_layer_include_root(<target> <folder>)
#     gives <target> the include root of <folder> (PUBLIC for a library,
#     PRIVATE for an executable, INTERFACE for an interface library).

function(orzu_layer_include_root target folder)
  # A nested folder (text/regex) has a root of its own: include_roots/text.regex.
  string(REPLACE "/" "." root_name "${folder}")
  set(root "${PROJECT_BINARY_DIR}/include_roots/${root_name}")
  if(NOT EXISTS "${root}/${folder}")
    get_filename_component(link_parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${link_parent}")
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
  if(folder IN_LIST ORZU_LAYER_FOLDERS AND type MATCHES "^(STATIC|SHARED)_LIBRARY$")
    orzu_layer_check(${target} ${folder})
  endif()
endfunction()

# The folders checked, each with the sources of its own layer: its tests/
# and bench/ folders (front/serve/tests/ as well as front/tests/), and for
# text/ the regex/ layer below it, are not part of it.
set(ORZU_LAYER_FOLDERS text/regex text database engine requests component front)

function(orzu_layer_check target folder)
  string(REPLACE "/" "_" name "${folder}")
  set(check orzu_layer_check_${name})
  if(NOT TARGET ${check})
    set(dir "${PROJECT_SOURCE_DIR}/${folder}")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.cpp")
    list(FILTER files EXCLUDE REGEX "^${dir}/(.+/)?(tests|bench)/")
    if(folder STREQUAL "text")
      list(FILTER files EXCLUDE REGEX "^${dir}/regex/")
    endif()
    set(stamp "${PROJECT_BINARY_DIR}/layer_checks/${name}.checked")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" "-DLAYER=${folder}" "-DFILES=${files}"
              -P "${PROJECT_SOURCE_DIR}/cmake/OrzuLayerCheck.cmake"
      COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
      DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/OrzuLayerCheck.cmake"
      COMMENT "Checking the includes of ${folder}/ against the layers"
      VERBATIM)
    add_custom_target(${check} DEPENDS "${stamp}")
  endif()
  add_dependencies(${target} ${check})
endfunction()

# The check itself: a file of requests/ that includes front/ fails it, with
# the rule in the message.
if(ORZU_BUILD_TESTS)
  add_test(NAME layer_check_names_the_rule
    COMMAND "${CMAKE_COMMAND}" -DLAYER=requests
            "-DFILES=${PROJECT_SOURCE_DIR}/cmake/tests/climbing_include.cpp"
            -P "${PROJECT_SOURCE_DIR}/cmake/OrzuLayerCheck.cmake")
  set_tests_properties(layer_check_names_the_rule PROPERTIES
    PASS_REGULAR_EXPRESSION "requests/ may not include front/: #include \"front/velmoraorzu_raw.h\""
    FAIL_REGULAR_EXPRESSION "may not include (engine|requests)/")
endif()
