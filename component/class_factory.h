// CVelmoraOrzuClassFactory: makes CVelmoraOrzu objects for the automation
// runtime (handed out by DllGetClassObject).
//
// QueryInterface answers IUnknown and IClassFactory. CreateInstance refuses
// aggregation and gives the caller the object's interface asked for, or
// destroys the new object when that interface is not offered. LockServer
// raises or lowers the library lock count. Factories are not counted in the
// object count: a caller that keeps one between creations holds a lock.
//
// Ownership: made with one reference; the last Release frees it.
// Thread-safety: callable from any thread; the reference count is atomic.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <atomic>

namespace orzu {

class CVelmoraOrzuClassFactory final : public IClassFactory {
 public:
  CVelmoraOrzuClassFactory() = default;
  CVelmoraOrzuClassFactory(const CVelmoraOrzuClassFactory&) = delete;
  CVelmoraOrzuClassFactory& operator=(const CVelmoraOrzuClassFactory&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IClassFactory
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

 private:
  ~CVelmoraOrzuClassFactory() = default;

  std::atomic<ULONG> reference_count_{1};
};

}  // namespace orzu
