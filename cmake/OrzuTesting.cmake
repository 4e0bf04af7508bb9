# GoogleTest for every target, built from Debian's sources in
# /usr/src/googletest so that the native and the MinGW builds use the same
# framework, and a helper that turns a list of sources into one CTest test.
#
#   orzu_add_gtest(NAME <target> SOURCES <files...> [LIBS <targets...>])
#
# The test runs from its build directory. In a Windows build it runs under
# Wine through CMAKE_CROSSCOMPILING_EMULATOR.
#
# Included only when ORZU_BUILD_TESTS is on: a build without tests never
# reads the GoogleTest sources, so it needs no googletest package.

set(ORZU_GOOGLETEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
if(NOT EXISTS "${ORZU_GOOGLETEST_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest sources not found in ${ORZU_GOOGLETEST_DIR} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory("${ORZU_GOOGLETEST_DIR}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

function(orzu_add_gtest)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} gmock gtest_main)
  target_compile_features(${ARG_NAME} PRIVATE cxx_std_20)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_color=no
           WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  if(ARG_TIMEOUT)
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
