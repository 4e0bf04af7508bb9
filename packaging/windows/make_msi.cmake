cmake_minimum_required(VERSION 3.25)
# Builds the Windows Installer package from VelmoraOrzu.wxs.
#
#   cmake -DWIXL=<wixl> -DMSIBUILD=<msibuild> -DMSIINFO=<msiinfo> -DWINDRES=<windres>
#         -DWXS=<VelmoraOrzu.wxs> -DVERSION=<major.minor.patch>
#         -DDLL64=<x86-64 DLL> -DDLL32=<x86 DLL> -DDICTIONARY=<demo dictionary>
#         -DICON=<icon> -DPUBLISHER=<maker> -DCONTACT=<contact>
#         -DHELP_LINK=<url> -DABOUT_LINK=<url>
#         -DOUTPUT=<package.msi> [-DANY_FILE_VERSION=ON]
#         [-DOSSLSIGNCODE=<osslsigncode> -DSIGNING_CERTIFICATE=<PEM certificates>
#          -DSIGNING_KEY=<PEM key> [-DTIMESTAMP_URL=<url>]] -P make_msi.cmake
#
# The two DLLs must carry VERSION in their version resource (a win32 build
# left behind by a version change is refused), unless ANY_FILE_VERSION is on,
# as for the tests' packages of other versions made from the same files.
#
# With a certificate and its key, both DLLs and then the package are signed
# with Authenticode (SHA-256): the package holds signed copies of the DLLs
# (OUTPUT's folder, signed-x64/ and signed-x86/), the build's own DLLs are
# left as they are. TIMESTAMP_URL, when given, has each signature
# countersigned by that time-stamping server, so that it stays valid after
# the certificate expires.
#
# Five things wixl 0.101 cannot write are set afterwards with msibuild:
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
#   - DICTIONARY, INSTALLFOLDER and INSTALLFOLDER32 join
#     SecureCustomProperties, so that values given on the command line reach
#     the elevated part of a per-machine installation;
#   - the two DLLs get their file version and language in the File table
#     (and, as versioned files, no MsiFileHash rows), as a package built on
#     Windows has.
# (wixl also places custom actions given with After= unreliably, so the
# package gives their sequence numbers; they are checked here too.)
# The package is written as OUTPUT.partial and renamed when complete.

foreach(name WIXL MSIBUILD MSIINFO WINDRES WXS VERSION DLL64 DLL32 DICTIONARY ICON PUBLISHER
             CONTACT HELP_LINK ABOUT_LINK OUTPUT)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    message(FATAL_ERROR "make_msi.cmake: ${name} is not set")
  endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "make_msi.cmake: version '${VERSION}' is not major.minor.patch")
endif()
foreach(file "${DLL64}" "${DLL32}" "${DICTIONARY}" "${WXS}" "${ICON}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "make_msi.cmake: ${file} does not exist")
  endif()
endforeach()

# The file version of a DLL, "a.b.c.d", and its language, the decimal
# language id of its version resource's translation, read back from it.
function(dll_file_version dll out_version out_language)
  execute_process(COMMAND "${WINDRES}" -i "${dll}" -O rc
                  OUTPUT_VARIABLE rc RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0 OR NOT rc MATCHES "FILEVERSION ([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+)")
    message(FATAL_ERROR "make_msi.cmake: ${dll} has no version resource ${error}")
  endif()
  set(${out_version} "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}"
      PARENT_SCOPE)
  if(NOT rc MATCHES "VALUE \"Translation\", *(0x[0-9a-fA-F]+|[0-9]+)")
    message(FATAL_ERROR "make_msi.cmake: ${dll} has no translation in its version resource")
  endif()
  math(EXPR language "${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
  set(${out_language} "${language}" PARENT_SCOPE)
endfunction()
dll_file_version("${DLL64}" version64 language64)
dll_file_version("${DLL32}" version32 language32)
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

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")

# Authenticode: SIGNED is a signed copy of UNSIGNED.
set(signing OFF)
if(SIGNING_CERTIFICATE OR SIGNING_KEY)
  if(NOT SIGNING_CERTIFICATE OR NOT SIGNING_KEY OR NOT OSSLSIGNCODE)
    message(FATAL_ERROR "make_msi.cmake: signing needs SIGNING_CERTIFICATE, SIGNING_KEY and "
                        "OSSLSIGNCODE (Debian package osslsigncode)")
  endif()
  set(signing ON)
endif()
function(sign unsigned signed)
  set(timestamp)
  if(TIMESTAMP_URL)
    set(timestamp -ts "${TIMESTAMP_URL}")
  endif()
  file(REMOVE "${signed}")
  execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -certs "${SIGNING_CERTIFICATE}" -key "${SIGNING_KEY}"
      -h sha256 -n "Velmora ORZU" -i "${ABOUT_LINK}" ${timestamp}
      -in "${unsigned}" -out "${signed}"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_msi.cmake: osslsigncode could not sign ${unsigned}:\n${output}")
  endif()
endfunction()
if(signing)
  foreach(pair "DLL64=signed-x64" "DLL32=signed-x86")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 folder)
    file(MAKE_DIRECTORY "${output_dir}/${folder}")
    sign("${${name}}" "${output_dir}/${folder}/VelmoraOrzuCom.dll")
    set(${name} "${output_dir}/${folder}/VelmoraOrzuCom.dll")
  endforeach()
endif()

# wixl finds the sources relative to its working directory.
foreach(name DLL64 DLL32 DICTIONARY ICON)
  file(RELATIVE_PATH relative_${name} "${output_dir}" "${${name}}")
endforeach()
set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}")
execute_process(
  COMMAND "${WIXL}" --arch x64 --output "${partial}"
    -D "Version=${VERSION}" -D "ProductCode={${product_code}}"
    -D "Dll64=${relative_DLL64}" -D "Dll32=${relative_DLL32}"
    -D "Dictionary=${relative_DICTIONARY}" -D "Icon=${relative_ICON}"
    -D "Publisher=${PUBLISHER}" -D "Contact=${CONTACT}"
    -D "HelpLink=${HELP_LINK}" -D "AboutLink=${ABOUT_LINK}"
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
set(secure "${CMAKE_MATCH_1};DICTIONARY;INSTALLFOLDER;INSTALLFOLDER32")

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
    -q "UPDATE `File` SET `Version` = '${version64}', `Language` = '${language64}' WHERE `File` = 'Dll64'"
    -q "UPDATE `File` SET `Version` = '${version32}', `Language` = '${language32}' WHERE `File` = 'Dll32'"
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
execute_process(COMMAND "${MSIINFO}" export "${partial}" InstallUISequence
                OUTPUT_VARIABLE ui_sequence)
if(NOT environment MATCHES
       "\nDictionaryVariable\t=-\\*VELMORAORZU_DB_PATH\t\\[DICTIONARY\\]\tDictionary\r?\n"
   OR NOT sequence MATCHES "\nRemoveEnvironmentStrings\t\t3300\r?\n"
   OR NOT sequence MATCHES "\nWriteEnvironmentStrings\t\t5200\r?\n"
   OR NOT sequence MATCHES "\nRemoveExistingProducts\t\t1401\r?\n"
   OR NOT sequence MATCHES "\nAppSearch\t\t50\r?\n"
   OR NOT sequence MATCHES "\nKeepRecordedDictionary\t[^\t]*\t51\r?\n"
   OR NOT sequence MATCHES "\nCostFinalize\t\t1000\r?\n"
   OR NOT sequence MATCHES "\nUseDemoDictionary\t[^\t]*\t1001\r?\n"
   OR NOT sequence MATCHES "\nSetInstallLocation\t[^\t]*\t1002\r?\n"
   OR NOT sequence MATCHES "\nKeepInstallFolder\t[^\t]*\t52\r?\n"
   OR NOT sequence MATCHES "\nKeepInstallFolder32\t[^\t]*\t53\r?\n"
   OR NOT ui_sequence MATCHES "\nAppSearch\t\t50\r?\n"
   OR NOT ui_sequence MATCHES "\nKeepInstallFolder\t[^\t]*\t52\r?\n"
   OR NOT ui_sequence MATCHES "\nKeepInstallFolder32\t[^\t]*\t53\r?\n"
   OR NOT ui_sequence MATCHES "\nCostFinalize\t\t1000\r?\n"
   OR NOT properties MATCHES "\nSecureCustomProperties\t[^\r\n]*;DICTIONARY;INSTALLFOLDER;INSTALLFOLDER32\r?\n"
   OR NOT files MATCHES "\nDll64\t[^\r\n]*\t${version64}\t${language64}\t"
   OR NOT files MATCHES "\nDll32\t[^\r\n]*\t${version32}\t${language32}\t"
   OR hashes MATCHES "\nDll(64|32)\t")
  message(FATAL_ERROR "make_msi.cmake: the package's sequence, properties or files are not as intended")
endif()
if(signing)
  sign("${partial}" "${partial}.signed")
  file(RENAME "${partial}.signed" "${partial}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
message(STATUS "Wrote ${OUTPUT} (product code {${product_code}})")
