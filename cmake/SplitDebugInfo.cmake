# orzu_split_debug_info(<target>)
#
# After each link of a shared library or program, moves its debug
# information into "<file>.debug" beside it and strips the file itself,
# leaving a .gnu_debuglink section that names the debug file (with its CRC),
# so that a debugger given the build tree finds the symbols again. What is
# shipped is the stripped file; the debug file stays in the build tree.
# Debug builds keep their debug information in place.
function(orzu_split_debug_info target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "orzu_split_debug_info: no objcopy for ${target}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE_NAME:${target}>"
            "$<TARGET_FILE_NAME:${target}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-all
            "--add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug"
            "$<TARGET_FILE_NAME:${target}>"
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
    COMMENT "Stripping $<TARGET_FILE_NAME:${target}>, debug information kept beside it"
    VERBATIM)
endfunction()
