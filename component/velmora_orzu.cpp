#include "component/velmora_orzu.h"

#include <string>
#include <vector>

#include "component/database_location.h"
#include "component/identifiers.h"
#include "component/module_state.h"
#include "component/text_conversions.h"
#include "component/variant_arguments.h"
#include "requests/requests.h"

namespace orzu {

namespace {

wchar_t ascii_lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

// Letter case is ignored for ASCII letters only: the member names are ASCII,
// and folding other scripts could let a look-alike name match.
bool names_match(const wchar_t* given, const wchar_t* member) {
  if (given == nullptr) return false;
  for (; *member != L'\0'; ++given, ++member) {
    if (ascii_lower(*given) != *member) return false;
  }
  return *given == L'\0';
}

void fill_internal_error(EXCEPINFO* info) {
  if (info == nullptr) return;
  *info = EXCEPINFO{};
  info->bstrSource = SysAllocString(kExceptionSource);
  info->bstrDescription = SysAllocString(kExceptionDescription);
  // Hosts take a zero scode for success (scripts would read Err.Number 0), so
  // the report carries E_FAIL; wCode stays 0, as only one of them may be set.
  info->scode = E_FAIL;
}

std::string run_member(DISPID member, DatabaseState& database, const DISPPARAMS* parameters) {
  const std::vector<Argument> arguments = arguments_from_dispparams(parameters);
  if (member == kSearchDispId) return search_request(database, arguments);
  return dictionary_list_request(database, arguments);
}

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
  if (names_match(rgszNames[0], kSearchName)) {
    rgDispId[0] = kSearchDispId;
  } else if (names_match(rgszNames[0], kGetDictionariesName)) {
    rgDispId[0] = kGetDictionariesDispId;
  } else {
    rgDispId[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  if (cNames == 1) return S_OK;
  // The members have no named parameters.
  for (UINT i = 1; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE CVelmoraOrzu::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                               DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                               EXCEPINFO* pExcepInfo, UINT*) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if ((wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) return DISP_E_MEMBERNOTFOUND;
  if (dispIdMember != kSearchDispId && dispIdMember != kGetDictionariesDispId) {
    return DISP_E_MEMBERNOTFOUND;
  }
  try {
    const std::string answer = run_member(dispIdMember, database_, pDispParams);
    if (pVarResult != nullptr) {
      // Converted before the result is touched, so a failure leaves it as it was.
      BSTR text = utf8_to_bstr(answer);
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
