// The library-wide state of the loaded component: the module handle saved at
// load time, and the two counts that decide whether the library may be
// unloaded (LockServer locks and live CVelmoraOrzu objects).
//
// Thread-safety: the counts change only by atomic increments and decrements,
// from any thread. The module handle is written once, on process attach,
// before any other code of the library runs.
#pragma once

#include <windows.h>

#include <string>

namespace orzu {

void save_module_handle(HMODULE module);

// Full file name of the library: GetModuleFileNameW with the handle saved at
// load time and a buffer of 260 code units, its returned count taken as the
// length. When the component code is linked into a program instead of the
// library no handle was saved, and the program's own file stands in.
std::wstring module_file_name();

// LockServer: true raises the lock count, false lowers it; no bounds.
void change_server_lock(bool lock);

// Called by CVelmoraOrzu's constructor and destructor.
void count_object_created();
void count_object_destroyed();

// True when no lock is held and no object lives (DllCanUnloadNow).
bool library_can_unload();

}  // namespace orzu
