#include "component/text_conversions.h"

#include <climits>
#include <new>

namespace orzu {

std::string wide_to_utf8(const wchar_t* text, int length) {
  if (text == nullptr || length == 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string converted(static_cast<std::size_t>(size), '\0');
  const int written =
      WideCharToMultiByte(CP_UTF8, 0, text, length, converted.data(), size, nullptr, nullptr);
  if (written <= 0) return std::string();
  converted.resize(static_cast<std::size_t>(written));
  // With length -1 the platform converts the terminating NUL too.
  if (length == -1 && !converted.empty() && converted.back() == '\0') converted.pop_back();
  return converted;
}

std::string bstr_to_utf8(BSTR text) {
  if (text == nullptr) return std::string();
  const UINT length = SysStringLen(text);
  if (length == 0 || length > static_cast<UINT>(INT_MAX)) return std::string();
  return wide_to_utf8(text, static_cast<int>(length));
}

BSTR utf8_to_bstr(std::string_view text) {
  BSTR converted = nullptr;
  if (!text.empty() && text.size() <= static_cast<std::size_t>(INT_MAX)) {
    const int bytes = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (units > 0) {
      converted = SysAllocStringLen(nullptr, static_cast<UINT>(units));
      if (converted == nullptr) throw std::bad_alloc();
      const int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, converted, units);
      if (written != units) {
        SysFreeString(converted);
        converted = nullptr;
      }
    }
  }
  if (converted == nullptr) converted = SysAllocStringLen(nullptr, 0);
  if (converted == nullptr) throw std::bad_alloc();
  return converted;
}

}  // namespace orzu
