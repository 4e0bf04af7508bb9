#include "component/variant_arguments.h"

#include <optional>
#include <string>

#include "component/text_conversions.h"

namespace orzu {

namespace {

// A temporary VARIANT that receives a conversion and is cleared on exit.
class ConvertedVariant {
 public:
  ConvertedVariant() { VariantInit(&value_); }
  ~ConvertedVariant() { VariantClear(&value_); }
  ConvertedVariant(const ConvertedVariant&) = delete;
  ConvertedVariant& operator=(const ConvertedVariant&) = delete;

  // False when the platform cannot convert the source to `type`.
  bool convert(const VARIANT& source, VARTYPE type) {
    // VariantChangeType does not write its source; the header lacks the const.
    return SUCCEEDED(VariantChangeType(&value_, const_cast<VARIANT*>(&source), 0, type));
  }
  const VARIANT& value() const { return value_; }

 private:
  VARIANT value_;
};

std::optional<int32_t> to_integer(const VARIANT& source) {
  ConvertedVariant converted;
  if (!converted.convert(source, VT_I4)) return std::nullopt;
  return static_cast<int32_t>(converted.value().lVal);
}

std::optional<bool> to_boolean(const VARIANT& source) {
  ConvertedVariant converted;
  if (!converted.convert(source, VT_BOOL)) return std::nullopt;
  return converted.value().boolVal != VARIANT_FALSE;
}

std::optional<std::string> to_text(const VARIANT& source) {
  ConvertedVariant converted;
  if (!converted.convert(source, VT_BSTR)) return std::nullopt;
  return bstr_to_utf8(converted.value().bstrVal);
}

}  // namespace

// The value of the VARIANT's own kind is taken as it is; the other two
// readings are the platform's.
Argument argument_from_variant(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
      return Argument::absent();
    case VT_I4:
      return Argument::other({static_cast<int32_t>(value.lVal), to_boolean(value), to_text(value)});
    case VT_BOOL:
      return Argument::other({to_integer(value), value.boolVal != VARIANT_FALSE, to_text(value)});
    case VT_BSTR:
      return Argument::other({to_integer(value), to_boolean(value), bstr_to_utf8(value.bstrVal)});
    default:
      return Argument::other({to_integer(value), to_boolean(value), to_text(value)});
  }
}

std::vector<Argument> arguments_from_dispparams(const DISPPARAMS* parameters) {
  std::vector<Argument> arguments;
  if (parameters == nullptr || parameters->rgvarg == nullptr) return arguments;
  const UINT count = parameters->cArgs;
  arguments.reserve(count);
  for (UINT position = 0; position < count; ++position) {
    arguments.push_back(argument_from_variant(parameters->rgvarg[count - 1 - position]));
  }
  return arguments;
}

}  // namespace orzu
