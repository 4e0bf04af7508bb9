// What a registration must leave in the registry, for the tests that check
// it: the ten REG_SZ values below "Software\Classes\" of one root, each with
// its terminating NUL counted in the data size, and the three trees that
// unregistration removes. Written out here on their own, not taken from the
// component, so that a wrong key or value in the component shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orzu::test {

inline constexpr wchar_t kClassIdText[] = L"{3B7683D7-1294-4664-A582-72B2792EC82E}";

// One line per value that is missing, of another type or size, or different.
std::vector<std::string> registration_differences(HKEY root, const std::wstring& library_path);

// The trees CLSID\{clsid}, Velmora.ORZU and Velmora.ORZU.1 that exist below
// "Software\Classes\" of the root.
std::vector<std::string> class_trees_present(HKEY root);

}  // namespace orzu::test
