#include "component/tests/component_client.h"

#include <gtest/gtest.h>

namespace orzu::test {

std::wstring component_library_path() { return ORZU_COMPONENT_LIBRARY_PATH; }

ComponentLibrary::ComponentLibrary(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
  if (module_ == nullptr) {
    ADD_FAILURE() << "cannot load " << utf16_to_utf8(path) << ": error " << GetLastError();
  }
}

ComponentLibrary::~ComponentLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

template <typename Function>
Function ComponentLibrary::entry_point(const char* name) const {
  if (module_ == nullptr) return nullptr;
  // The exports have the platform's calling convention; the cast through a
  // generic function pointer is the documented way to use GetProcAddress.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
}

HRESULT ComponentLibrary::get_class_object(REFCLSID clsid, REFIID iid, void** object) const {
  using Function = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto function = entry_point<Function>("DllGetClassObject");
  return function ? function(clsid, iid, object) : E_UNEXPECTED;
}

HRESULT ComponentLibrary::can_unload_now() const {
  using Function = HRESULT(STDAPICALLTYPE*)();
  auto function = entry_point<Function>("DllCanUnloadNow");
  return function ? function() : E_UNEXPECTED;
}

IDispatch* ComponentLibrary::create_object() const {
  // {3B7683D7-1294-4664-A582-72B2792EC82E}
  static constexpr CLSID kClassId = {
      0x3B7683D7, 0x1294, 0x4664, {0xA5, 0x82, 0x72, 0xB2, 0x79, 0x2E, 0xC8, 0x2E}};
  IClassFactory* factory = nullptr;
  HRESULT status =
      get_class_object(kClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(status) || factory == nullptr) {
    ADD_FAILURE() << "DllGetClassObject failed: 0x" << std::hex << status;
    return nullptr;
  }
  IDispatch* object = nullptr;
  status = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
  factory->Release();
  if (FAILED(status) || object == nullptr) {
    ADD_FAILURE() << "CreateInstance failed: 0x" << std::hex << status;
    return nullptr;
  }
  return object;
}

ArgumentList::~ArgumentList() {
  for (VARIANT& value : call_order_) VariantClear(&value);
}

ArgumentList& ArgumentList::add(const VARIANT& value) {
  call_order_.push_back(value);
  return *this;
}

ArgumentList& ArgumentList::text(const wchar_t* value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(value);
  return add(v);
}

ArgumentList& ArgumentList::null_text() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  return add(v);
}

ArgumentList& ArgumentList::int32(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return add(v);
}

ArgumentList& ArgumentList::int16(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return add(v);
}

ArgumentList& ArgumentList::boolean(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return add(v);
}

ArgumentList& ArgumentList::real(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return add(v);
}

ArgumentList& ArgumentList::omitted() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return add(v);
}

ArgumentList& ArgumentList::empty() {
  VARIANT v;
  VariantInit(&v);
  return add(v);
}

ArgumentList& ArgumentList::null() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_NULL;
  return add(v);
}

ArgumentList& ArgumentList::reference(VARTYPE type, void* referent) {
  VARIANT v;
  VariantInit(&v);
  v.vt = static_cast<VARTYPE>(type | VT_BYREF);
  v.byref = referent;
  return add(v);
}

DISPPARAMS* ArgumentList::parameters() {
  reversed_.assign(call_order_.rbegin(), call_order_.rend());
  parameters_ = DISPPARAMS{};
  parameters_.rgvarg = reversed_.empty() ? nullptr : reversed_.data();
  parameters_.cArgs = static_cast<UINT>(reversed_.size());
  return &parameters_;
}

MemberCall call_member(IDispatch* object, DISPID member, WORD flags, DISPPARAMS* parameters) {
  MemberCall call;
  VARIANT result;
  VariantInit(&result);
  call.status = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, parameters, &result,
                               &call.exception, nullptr);
  call.result_type = result.vt;
  if (result.vt == VT_BSTR && result.bstrVal != nullptr) {
    call.result_utf8 = utf16_to_utf8(std::wstring(result.bstrVal, SysStringLen(result.bstrVal)));
  }
  VariantClear(&result);
  if (call.exception.bstrSource != nullptr) call.exception_source = call.exception.bstrSource;
  if (call.exception.bstrDescription != nullptr) {
    call.exception_description = call.exception.bstrDescription;
  }
  SysFreeString(call.exception.bstrSource);
  SysFreeString(call.exception.bstrDescription);
  SysFreeString(call.exception.bstrHelpFile);
  return call;
}

MemberCall call_member(IDispatch* object, DISPID member, ArgumentList& arguments) {
  return call_member(object, member, DISPATCH_METHOD, arguments.parameters());
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const wchar_t* name, const wchar_t* value)
    : name_(name) {
  std::vector<wchar_t> buffer(32768);
  const DWORD length =
      GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
  had_value_ = length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  previous_.assign(buffer.data(), length);
  SetEnvironmentVariableW(name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  SetEnvironmentVariableW(name_.c_str(), had_value_ ? previous_.c_str() : nullptr);
}

std::string utf16_to_utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                      size, nullptr, nullptr);
  return converted;
}

std::wstring utf8_to_utf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                      size);
  return converted;
}

}  // namespace orzu::test
