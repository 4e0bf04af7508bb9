#include "component/class_factory.h"

#include <new>

#include "component/module_state.h"
#include "component/velmora_orzu.h"

namespace orzu {

HRESULT STDMETHODCALLTYPE CVelmoraOrzuClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CVelmoraOrzuClassFactory::AddRef() {
  return reference_count_.fetch_add(1) + 1;
}

ULONG STDMETHODCALLTYPE CVelmoraOrzuClassFactory::Release() {
  const ULONG remaining = reference_count_.fetch_sub(1) - 1;
  if (remaining == 0) delete this;
  return remaining;
}

HRESULT STDMETHODCALLTYPE CVelmoraOrzuClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                                   void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  CVelmoraOrzu* object = nullptr;
  try {
    object = new CVelmoraOrzu();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // On failure the Release destroys the object at once.
  const HRESULT result = object->QueryInterface(riid, ppv);
  object->Release();
  return result;
}

HRESULT STDMETHODCALLTYPE CVelmoraOrzuClassFactory::LockServer(BOOL fLock) {
  change_server_lock(fLock != FALSE);
  return S_OK;
}

}  // namespace orzu
