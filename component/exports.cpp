// The library's entry points: the load-time entry point and the four exported
// functions the automation runtime and registration tools call. Their names
// are exported undecorated by VelmoraOrzuCom.def on both targets.
//
// No exception leaves any of them: allocation failures become HRESULTs here.

#include <windows.h>

#include <objbase.h>
#include <olectl.h>

#include <new>

#include "component/class_factory.h"
#include "component/identifiers.h"
#include "component/module_state.h"
#include "component/registration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    orzu::save_module_handle(instance);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(rclsid, orzu::kVelmoraOrzuClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) orzu::CVelmoraOrzuClassFactory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  // A successful call leaves the caller the only owner; a failed one
  // destroys the factory.
  const HRESULT result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}

STDAPI DllCanUnloadNow() { return orzu::library_can_unload() ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
  try {
    return orzu::register_server(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                 orzu::this_library_registration());
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return orzu::unregister_server(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                   orzu::this_library_registration().class_id_text);
  } catch (...) {
    // Unregistration reports no error.
    return S_OK;
  }
}
