cmake_minimum_required(VERSION 3.25)
# Checks the export and import tables of the automation server DLL.
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<dll> -P check_dll_tables.cmake
# Exports: exactly the four entry points, undecorated (no stdcall @N).
# Imports: system DLLs only, so that the C and C++ runtimes and winpthread
# are known to be linked in statically.

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}"
                OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed")
endif()

set(system_dlls advapi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" import_lines "${dump}")
set(failures "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "DLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  if(NOT name IN_LIST system_dlls)
    string(APPEND failures "imports ${name}, which is not a system DLL\n")
  endif()
endforeach()
if(import_lines STREQUAL "")
  string(APPEND failures "no import table found\n")
endif()

# The name table follows "[Ordinal/Name Pointer] Table" as lines "[ n] Name".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)+)"
       _ "${dump}")
# (Each line keeps its brackets balanced, as CMake lists need.)
string(REGEX MATCHALL "[^\n]+" export_lines "${CMAKE_MATCH_1}")
set(exports "")
foreach(line IN LISTS export_lines)
  string(REGEX REPLACE "^[ \t]*\\[[ 0-9]+\\] " "" name "${line}")
  list(APPEND exports "${name}")
endforeach()
list(SORT exports)
set(expected DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer)
if(NOT exports STREQUAL expected)
  string(APPEND failures "exports are '${exports}', expected '${expected}'\n")
endif()

if(failures)
  message(FATAL_ERROR "${LIBRARY}:\n${failures}")
endif()
message(STATUS "${LIBRARY}: exports ${exports}; imports only system DLLs")
