// Self-registration: the registry layout that announces the class to the
// automation runtime, and its removal.
//
// Below "Software\Classes\" of one root, ten REG_SZ values ({clsid} is the
// class identifier in braces, upper-case hexadecimal):
//   CLSID\{clsid}                           (default) the description
//   CLSID\{clsid}\InprocServer32            (default) the library path
//                                           ThreadingModel "Both"
//   CLSID\{clsid}\ProgID                    (default) "Velmora.ORZU.1"
//   CLSID\{clsid}\VersionIndependentProgID  (default) "Velmora.ORZU"
//   Velmora.ORZU                            (default) the description
//   Velmora.ORZU\CLSID                      (default) {clsid}
//   Velmora.ORZU\CurVer                     (default) "Velmora.ORZU.1"
//   Velmora.ORZU.1                          (default) the description
//   Velmora.ORZU.1\CLSID                    (default) {clsid}
// written in this order. The class key, the server path and the
// version-independent key are essential: when one of them fails, writing
// under that root stops (earlier keys stay). A failure of any other value is
// passed over, and the class then lacks it.
//
// The roots are parameters: the exported functions pass HKEY_LOCAL_MACHINE
// and HKEY_CURRENT_USER, and tests pass roots of their own, for instance one
// that refuses the writes, to provoke the per-user fallback.
// Thread-safety: each registry call is atomic; nothing is shared here.
#pragma once

#include <windows.h>

#include <string>

namespace orzu {

struct ClassRegistration {
  std::wstring class_id_text;  // "{3B7683D7-...}" as StringFromGUID2 writes it
  std::wstring library_path;   // full file name of the server library
};

// The class identifier of this library and this library's own file name.
ClassRegistration this_library_registration();

// Writes the layout under one root: ERROR_SUCCESS, or the status of the
// first essential step that failed.
LSTATUS register_under_root(HKEY root, const ClassRegistration& registration);

// Writes the layout under machine_root; when that fails, under user_root
// instead (user_root is untouched when machine_root succeeds). S_OK, or
// SELFREG_E_CLASS when both fail.
HRESULT register_server(HKEY machine_root, HKEY user_root, const ClassRegistration& registration);

// Deletes the trees CLSID\{clsid}, Velmora.ORZU and Velmora.ORZU.1 below
// "Software\Classes\" of machine_root and then of user_root. A missing tree
// or a refused deletion changes nothing; always S_OK.
HRESULT unregister_server(HKEY machine_root, HKEY user_root, const std::wstring& class_id_text);

}  // namespace orzu
