#include "component/velmora_orzu.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "component/database_location.h"
#include "component/identifiers.h"
#include "component/module_state.h"
#include "component/text_conversions.h"
#include "component/variant_arguments.h"
#include "requests/members.h"

namespace orzu {

namespace {

void fill_internal_error(EXCEPINFO* info) {
  if (info == nullptr) return;
  *info = EXCEPINFO{};
  info->bstrSource = SysAllocString(kExceptionSource);
  info->bstrDescription = SysAllocString(kExceptionDescription);
  // Hosts take a zero scode for success (scripts would read Err.Number 0), so
  // the report carries E_FAIL; wCode stays 0, as only one of them may be set.
  info->scode = E_FAIL;
}

// The member table speaks the automation numbers.
static_assert(kDispatchMethod == DISPATCH_METHOD && kDispatchPropertyGet == DISPATCH_PROPERTYGET &&
              kDispatchPropertyPut == DISPATCH_PROPERTYPUT);
static_assert(kUnknownDispId == DISPID_UNKNOWN);

}  // namespace

CVelmoraOrzu::CVelmoraOrzu() : database_(windows_database_path) { count_object_created(); }

CVelmoraOrzu::~CVelmoraOrzu() { count_object_destroyed(); }

HRESULT STDMETHODCALLTYPE CVelmoraOrzu::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
      IsEqualIID(riid, kVelmoraOrzuInterfaceId)) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CVelmoraOrzu::AddRef() { return reference_count_.fetch_add(1) + 1; }

ULONG STDMETHODCALLTYPE CVelmoraOrzu::Release() {
  const ULONG remaining = reference_count_.fetch_sub(1) - 1;
  if (remaining == 0) delete this;
  return remaining;
}

HRESULT STDMETHODCALLTYPE CVelmoraOrzu::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CVelmoraOrzu::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo == nullptr) return E_POINTER;
  *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE CVelmoraOrzu::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                      LCID, DISPID* rgDispId) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (rgszNames == nullptr || rgDispId == nullptr || cNames == 0) return E_INVALIDARG;
  try {
    std::optional<std::string> first_name;
    if (rgszNames[0] != nullptr) first_name = wide_to_utf8(rgszNames[0], -1);
    static_assert(sizeof(DISPID) == sizeof(int32_t));
    const bool known = resolve_member_names(
        first_name, std::span<int32_t>(reinterpret_cast<int32_t*>(rgDispId), cNames));
    return known ? S_OK : DISP_E_UNKNOWNNAME;
  } catch (...) {
    return E_OUTOFMEMORY;  // the name's conversion could not allocate
  }
}

HRESULT STDMETHODCALLTYPE CVelmoraOrzu::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                               DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                               EXCEPINFO* pExcepInfo, UINT*) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const Member* member = invoked_member(dispIdMember, wFlags);
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  try {
    const Answer answer = member->run(database_, arguments_from_dispparams(pDispParams));
    if (pVarResult != nullptr) {
      // Converted before the result is touched, so a failure leaves it as it was.
      BSTR text = utf8_to_bstr(answer.text);
      VariantInit(pVarResult);
      pVarResult->vt = VT_BSTR;
      pVarResult->bstrVal = text;
    }
    return S_OK;
  } catch (...) {
    fill_internal_error(pExcepInfo);
    return DISP_E_EXCEPTION;
  }
}

}  // namespace orzu
