// CVelmoraOrzu: the component object that automation clients hold.
//
// One late-bound interface, IDispatch, with two members and no type library:
//   DISPID 0 `search`            (requests/requests.h search_request)
//   DISPID 1 `get_dictionaries`  (dictionary_list_request)
// Clients find them by name through GetIDsOfNames (case ignored) and call
// them through Invoke with the method or property-get flag. QueryInterface
// answers IUnknown, IDispatch and the component's own interface identifier,
// all with the same pointer.
//
// Error policy: an ordinary outcome (no text, database unavailable, nothing
// found) is an answer text with S_OK. Any exception that leaves a member is
// caught in Invoke and becomes DISP_E_EXCEPTION with the fixed EXCEPINFO
// below; no exception ever crosses the interface. The compiler has no
// structured exceptions, so processor faults are not caught.
//
// Ownership and lifetime: made by the class factory with one reference and
// counted in the library's object count while it lives; destroyed by the last
// Release, which closes its dictionary connection. Each object owns its own
// DatabaseState, opened by its first request.
//
// Thread-safety: registered with the threading model "Both". Any method may
// be called from any thread, also several at once on one object; reference
// counts are atomic and the shared connection guards itself. No lock here.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <atomic>

#include "database/database_state.h"

namespace orzu {

// The fixed EXCEPINFO texts of an internal error.
inline constexpr wchar_t kExceptionSource[] = L"Velmora.ORZU";
inline constexpr wchar_t kExceptionDescription[] = L"Eroare interna in Velmora.ORZU.";

class CVelmoraOrzu final : public IDispatch {
 public:
  // Reference count 1, an untried database; raises the library object count.
  // Throws std::bad_alloc when out of memory.
  CVelmoraOrzu();

  CVelmoraOrzu(const CVelmoraOrzu&) = delete;
  CVelmoraOrzu& operator=(const CVelmoraOrzu&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch. The locale is never used; puArgErr is never written.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                          DISPID* rgDispId) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

 private:
  // Only Release destroys; lowers the library object count.
  ~CVelmoraOrzu();

  std::atomic<ULONG> reference_count_{1};
  DatabaseState database_;
};

}  // namespace orzu
