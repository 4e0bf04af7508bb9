// Test helpers for driving VelmoraOrzuCom.dll the way an automation client
// does: load the library, get its class factory, make objects, and call
// their members through IDispatch::Invoke with VARIANT arguments.
//
// ComponentLibrary loads the DLL (or a copy of it) by path and frees it when
// it goes out of scope. ArgumentList owns the VARIANTs of one call (given in call
// order, stored for Invoke last argument first). Member calls return the
// status, the result VARIANT's text and the EXCEPINFO as the client sees them.
// For one test thread each, except call_member, which is safe to call on one
// object from several threads.
#pragma once

#include <windows.h>

#include <oaidl.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace orzu::test {

// Where the build put the library, as a Windows path.
std::wstring component_library_path();

class ComponentLibrary {
 public:
  explicit ComponentLibrary(const std::wstring& path = component_library_path());
  ~ComponentLibrary();
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** object) const;
  HRESULT can_unload_now() const;

  // A new object through the class factory, asked for IDispatch; the caller
  // releases it. Fails the current test and gives null when that fails.
  IDispatch* create_object() const;

 private:
  template <typename Function>
  Function entry_point(const char* name) const;

  HMODULE module_ = nullptr;
};

// The VARIANTs of one call, in call order; cleared on destruction.
class ArgumentList {
 public:
  ArgumentList() = default;
  ~ArgumentList();
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  ArgumentList& text(const wchar_t* value);  // VT_BSTR
  ArgumentList& null_text();                 // VT_BSTR with a null BSTR
  ArgumentList& int32(LONG value);           // VT_I4
  ArgumentList& int16(SHORT value);          // VT_I2
  ArgumentList& boolean(bool value);         // VT_BOOL
  ArgumentList& real(double value);          // VT_R8
  ArgumentList& omitted();                   // VT_ERROR DISP_E_PARAMNOTFOUND
  ArgumentList& empty();                     // VT_EMPTY
  ArgumentList& null();                      // VT_NULL
  // A by-reference argument; the referent must outlive the call.
  ArgumentList& reference(VARTYPE type, void* referent);

  // DISPPARAMS over the arguments, last argument first. Valid until the
  // list changes or is destroyed.
  DISPPARAMS* parameters();

 private:
  ArgumentList& add(const VARIANT& value);

  std::vector<VARIANT> call_order_;
  std::vector<VARIANT> reversed_;
  DISPPARAMS parameters_{};
};

struct MemberCall {
  HRESULT status = E_UNEXPECTED;
  VARTYPE result_type = VT_EMPTY;
  std::string result_utf8;  // the result BSTR, converted; empty otherwise
  EXCEPINFO exception{};    // as the member left it (texts freed)
  std::wstring exception_source;
  std::wstring exception_description;
};

// Invokes a member with an EXCEPINFO and a result VARIANT.
MemberCall call_member(IDispatch* object, DISPID member, WORD flags, DISPPARAMS* parameters);
MemberCall call_member(IDispatch* object, DISPID member, ArgumentList& arguments);

// Sets an environment variable of this process for the scope, restoring the
// previous value (or its absence) afterwards.
class ScopedEnvironmentVariable {
 public:
  // A null value removes the variable for the scope.
  ScopedEnvironmentVariable(const wchar_t* name, const wchar_t* value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::wstring name_;
  bool had_value_ = false;
  std::wstring previous_;
};

std::string utf16_to_utf8(const std::wstring& text);
std::wstring utf8_to_utf16(const std::string& text);

}  // namespace orzu::test
