# Who publishes the packages: the maker, the contact and the web pages that
# the Debian package (Maintainer, Homepage, the changelog's author) and the
# Windows Installer package (Manufacturer and the Add/Remove Programs entry)
# name. Someone who redistributes a build gives their own:
#
#   -DORZU_PACKAGE_CONTACT="Name <address>" -DORZU_HOMEPAGE=https://...
#   -DORZU_HELP_LINK=https://...
include_guard(GLOBAL)

set(ORZU_PUBLISHER "Velmora")
set(ORZU_PACKAGE_CONTACT "Velmora ORZU <orzu@velmora.example>" CACHE STRING
    "Who answers for the packages, as \"Name <address>\"")
set(ORZU_HOMEPAGE "https://velmora.example/orzu" CACHE STRING
    "The product's web page (Debian Homepage, Add/Remove Programs' about link)")
set(ORZU_HELP_LINK "https://velmora.example/orzu/help" CACHE STRING
    "Where users find help (Add/Remove Programs' help link)")
if(NOT ORZU_PACKAGE_CONTACT MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "ORZU_PACKAGE_CONTACT \"${ORZU_PACKAGE_CONTACT}\" is not \"Name <address>\"")
endif()
# The address alone, for the fields that take one.
string(REGEX REPLACE "^.*<(.*)>$" "\\1" ORZU_PACKAGE_CONTACT_ADDRESS "${ORZU_PACKAGE_CONTACT}")
