cmake_minimum_required(VERSION 3.25)
# Builds the Windows Installer package from VelmoraOrzu.wxs.
#
#   cmake -DWIXL=<wixl> -DMSIBUILD=<msibuild> -DMSIINFO=<msiinfo> -DWINDRES=<windres>
#         -DWXS=<VelmoraOrzu.wxs> -DVERSION=<major.minor.patch>
#         -DDLL64=<x86-64 DLL> -DDLL32=<x86 DLL> -DDICTIONARY=<demo dictionary>
#         -DOUTPUT=<package.msi> [-DANY_FILE_VERSION=ON] -P make_msi.cmake
#
# The two DLLs must carry VERSION in their version resource (a win32 build
# left behind by a version change is refused), unless ANY_FILE_VERSION is on,
# as for the tests' packages of other versions made from the same files.
#
# Four things wixl 0.101 cannot write are set afterwards with msibuild:
#   - the machine environment variable VELMORAORZU_DB_PATH = [DICTIONARY],
#     which names the dictionary of both DLLs: wixl has no Environment
#     element, so the Environment table is created here with its one row,
#     "=-*VELMORAORZU_DB_PATH" ('=' set at installation, '-' removed with the
#     component, '*' the system's variable, not the user's), owned by the
#     component Dictionary; and as wixl schedules only the actions of the
#     tables it writes, RemoveEnvironmentStrings (3300) and
#     WriteEnvironmentStrings (5200) join InstallExecuteSequence at their
#     standard places;
#   - RemoveExistingProducts moves from after InstallFinalize to just after
#     InstallValidate: an older version is removed whole before this one is
#     installed, so the upgrade does not depend on file-version rules;
#   - DICTIONARY joins SecureCustomProperties, so that a value given on the
#     command line reaches the elevated part of a per-machine installation;
#   - the two DLLs get their file version in the File table (and, as
#     versioned files, no MsiFileHash rows), as a package built on Windows has.
# (wixl also places custom actions given with After= unreliably, so the
# package gives their sequence numbers; they are checked here too.)
# The package is written as OUTPUT.partial and renamed when complete.

foreach(name WIXL MSIBUILD MSIINFO WINDRES WXS VERSION DLL64 DLL32 DICTIONARY OUTPUT)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    message(FATAL_ERROR "make_msi.cmake: ${name} is not set")
  endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "make_msi.cmake: version '${VERSION}' is not major.minor.patch")
endif()
foreach(file "${DLL64}" "${DLL32}" "${DICTIONARY}" "${WXS}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "make_msi.cmake: ${file} does not exist")
  endif()
endforeach()

# The file version of a DLL, "a.b.c.d", read back from its version resource.
function(dll_file_version dll out)
  execute_process(COMMAND "${WINDRES}" -i "${dll}" -O rc
                  OUTPUT_VARIABLE rc RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0 OR NOT rc MATCHES "FILEVERSION ([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+)")
    message(FATAL_ERROR "make_msi.cmake: ${dll} has no version resource ${error}")
  endif()
  set(${out} "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}" PARENT_SCOPE)
endfunction()
dll_file_version("${DLL64}" version64)
dll_file_version("${DLL32}" version32)
if(NOT ANY_FILE_VERSION)
  foreach(pair "${DLL64}=${version64}" "${DLL32}=${version32}")
    string(REGEX REPLACE "^(.*)=([^=]*)$" "\\1;\\2" pair "${pair}")
    list(GET pair 0 dll)
    list(GET pair 1 found)
    if(NOT found STREQUAL "${VERSION}.0")
      message(FATAL_ERROR "make_msi.cmake: ${dll} is version ${found}, the package ${VERSION}; "
                          "rebuild it")
    endif()
  endforeach()
endif()

# One product code per version, derived from it: the same version built twice
# is the same product (Windows Installer then says it is installed already),
# and every other version is another product that the upgrade table relates.
string(UUID product_code NAMESPACE 235565CC-4785-4D02-91E9-A9CA8E995A15
       NAME "VelmoraOrzu-x64-${VERSION}" TYPE SHA1 UPPER)

# wixl finds the sources relative to its working directory.
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
foreach(name DLL64 DLL32 DICTIONARY)
  file(RELATIVE_PATH relative_${name} "${output_dir}" "${${name}}")
endforeach()
set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}")
execute_process(
  COMMAND "${WIXL}" --arch x64 --output "${partial}"
    -D "Version=${VERSION}" -D "ProductCode={${product_code}}"
    -D "Dll64=${relative_DLL64}" -D "Dll32=${relative_DLL32}"
    -D "Dictionary=${relative_DICTIONARY}"
    "${WXS}"
  WORKING_DIRECTORY "${output_dir}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_msi.cmake: wixl failed")
endif()

execute_process(COMMAND "${MSIINFO}" export "${partial}" Property
                OUTPUT_VARIABLE properties RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT properties MATCHES "\nSecureCustomProperties\t([^\r\n]*)")
  message(FATAL_ERROR "make_msi.cmake: no SecureCustomProperties in the package")
endif()
set(secure "${CMAKE_MATCH_1};DICTIONARY")

# The environment actions at their standard places, where wixl left them out.
execute_process(COMMAND "${MSIINFO}" export "${partial}" InstallExecuteSequence
                OUTPUT_VARIABLE sequence)
set(environment_actions)
foreach(action "RemoveEnvironmentStrings=3300" "WriteEnvironmentStrings=5200")
  string(REPLACE "=" ";" action "${action}")
  list(GET action 0 name)
  list(GET action 1 number)
  if(NOT sequence MATCHES "\n${name}\t")
    list(APPEND environment_actions -q
         "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('${name}', ${number})")
  endif()
endforeach()

execute_process(
  COMMAND "${MSIBUILD}" "${partial}"
    -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
    -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('DictionaryVariable', '=-*VELMORAORZU_DB_PATH', '[DICTIONARY]', 'Dictionary')"
    ${environment_actions}
    -q "UPDATE `InstallExecuteSequence` SET `Sequence` = 1401 WHERE `Action` = 'RemoveExistingProducts'"
    -q "UPDATE `Property` SET `Value` = '${secure}' WHERE `Property` = 'SecureCustomProperties'"
    -q "UPDATE `File` SET `Version` = '${version64}' WHERE `File` = 'Dll64'"
    -q "UPDATE `File` SET `Version` = '${version32}' WHERE `File` = 'Dll32'"
    -q "DELETE FROM `MsiFileHash` WHERE `File_` = 'Dll64'"
    -q "DELETE FROM `MsiFileHash` WHERE `File_` = 'Dll32'"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_msi.cmake: msibuild failed")
endif()

# Each change is read back (msibuild reports no error for a query that
# matched nothing), and so are the places of the package's own actions.
execute_process(COMMAND "${MSIINFO}" export "${partial}" InstallExecuteSequence
                OUTPUT_VARIABLE sequence)
execute_process(COMMAND "${MSIINFO}" export "${partial}" Property OUTPUT_VARIABLE properties)
execute_process(COMMAND "${MSIINFO}" export "${partial}" File OUTPUT_VARIABLE files)
execute_process(COMMAND "${MSIINFO}" export "${partial}" MsiFileHash OUTPUT_VARIABLE hashes)
execute_process(COMMAND "${MSIINFO}" export "${partial}" Environment OUTPUT_VARIABLE environment)
if(NOT environment MATCHES
       "\nDictionaryVariable\t=-\\*VELMORAORZU_DB_PATH\t\\[DICTIONARY\\]\tDictionary\r?\n"
   OR NOT sequence MATCHES "\nRemoveEnvironmentStrings\t\t3300\r?\n"
   OR NOT sequence MATCHES "\nWriteEnvironmentStrings\t\t5200\r?\n"
   OR NOT sequence MATCHES "\nRemoveExistingProducts\t\t1401\r?\n"
   OR NOT sequence MATCHES "\nAppSearch\t\t50\r?\n"
   OR NOT sequence MATCHES "\nKeepRecordedDictionary\t[^\t]*\t51\r?\n"
   OR NOT sequence MATCHES "\nCostFinalize\t\t1000\r?\n"
   OR NOT sequence MATCHES "\nUseDemoDictionary\t[^\t]*\t1001\r?\n"
   OR NOT properties MATCHES "\nSecureCustomProperties\t[^\r\n]*DICTIONARY"
   OR NOT files MATCHES "\nDll64\t[^\r\n]*\t${version64}\t"
   OR NOT files MATCHES "\nDll32\t[^\r\n]*\t${version32}\t"
   OR hashes MATCHES "\nDll(64|32)\t")
  message(FATAL_ERROR "make_msi.cmake: the package's sequence, properties or files are not as intended")
endif()
file(RENAME "${partial}" "${OUTPUT}")
message(STATUS "Wrote ${OUTPUT} (product code {${product_code}})")
