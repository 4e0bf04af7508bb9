# The layer check of one folder, run by the build before the folder's
# library compiles (cmake/OrzuLayers.cmake):
#
#   cmake -DLAYER=<folder> "-DFILES=<file>;..." -P OrzuLayerCheck.cmake
#
# Reads the quoted, folder-qualified includes ("engine/search_engine.h") of
# each file and fails, naming the rule and the line, on any that reaches a
# folder the layer may not see: a layer above it, one beside it, or a folder
# that is no layer (tools/, bench/, fuzz/, testing/, data/). Includes of
# anything else (<...>, generated headers) are not looked at.

cmake_minimum_required(VERSION 3.25)

# Bottom to top; the folders of one entry stand side by side.
set(_layers "text/regex" "text" "database" "engine" "requests" "component|front")
set(_not_layers tools bench fuzz testing data)
set(_order "text/regex <- text <- database <- engine <- requests <- component, front")

# The layer index of a folder, or -1 when it is no layer.
function(_layer_index folder result)
  set(index 0)
  foreach(entry IN LISTS _layers)
    string(REPLACE "|" ";" folders "${entry}")
    if(folder IN_LIST folders)
      set(${result} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${result} -1 PARENT_SCOPE)
endfunction()

# The project folder an include names ("text/regex" for text/regex/x.h), or
# "" when it names none.
function(_included_folder path result)
  if(path MATCHES "^text/regex/")
    set(${result} "text/regex" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^[a-z_]+/" first "${path}")
  string(REGEX REPLACE "/$" "" first "${first}")
  _layer_index("${first}" index)
  if(index GREATER_EQUAL 0 OR first IN_LIST _not_layers)
    set(${result} "${first}" PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

_layer_index("${LAYER}" own)
if(own LESS 0)
  message(FATAL_ERROR "OrzuLayerCheck: ${LAYER} is no layer")
endif()
set(failures FALSE)
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
    _included_folder("${path}" folder)
    if(folder STREQUAL "" OR folder STREQUAL LAYER)
      continue()
    endif()
    _layer_index("${folder}" index)
    if(index LESS 0 OR index GREATER_EQUAL own)
      # Printed as it is (a fatal message would be wrapped).
      message(NOTICE "${LAYER}/ may not include ${folder}/: #include \"${path}\" in ${file}")
      set(failures TRUE)
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "The layers are ${_order}: each folder sees only the folders "
                      "below it (cmake/OrzuLayers.cmake).")
endif()
