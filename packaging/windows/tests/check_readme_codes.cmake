# The product code and the upgrade code of the package, as the READMEs give
# them to administrators (detection rules of Group Policy, Intune and the
# like): each README must name both codes of the package built.
#
#   cmake -DMSIINFO=<msiinfo> -DMSI=<package> -DREADMES=<file;file> -P check_readme_codes.cmake
execute_process(COMMAND "${MSIINFO}" export "${MSI}" Property
                OUTPUT_VARIABLE properties RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msiinfo could not read ${MSI}")
endif()
set(failed OFF)
foreach(code ProductCode UpgradeCode)
  if(NOT properties MATCHES "\n${code}\t({[0-9A-F-]+})")
    message(FATAL_ERROR "${MSI} has no ${code}")
  endif()
  set(value "${CMAKE_MATCH_1}")
  foreach(readme IN LISTS READMES)
    file(READ "${readme}" text)
    string(FIND "${text}" "${value}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "${readme} does not name the ${code} ${value}")
      set(failed ON)
    endif()
  endforeach()
endforeach()
if(NOT failed)
  message(STATUS "Both READMEs name the product code and the upgrade code")
endif()
