#include "component/variant_arguments.h"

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

ArgumentConversions conversions_of(const VARIANT& source) {
  const VARIANT* original = &source;
  ArgumentConversions conversions;
  conversions.to_int = [original]() -> std::optional<int32_t> {
    ConvertedVariant converted;
    if (!converted.convert(*original, VT_I4)) return std::nullopt;
    return static_cast<int32_t>(converted.value().lVal);
  };
  conversions.to_bool = [original]() -> std::optional<bool> {
    ConvertedVariant converted;
    if (!converted.convert(*original, VT_BOOL)) return std::nullopt;
    return converted.value().boolVal != VARIANT_FALSE;
  };
  conversions.to_text = [original]() -> std::optional<std::string> {
    ConvertedVariant converted;
    if (!converted.convert(*original, VT_BSTR)) return std::nullopt;
    return bstr_to_utf8(converted.value().bstrVal);
  };
  return conversions;
}

}  // namespace

Argument argument_from_variant(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
      return Argument::absent();
    case VT_I4:
      return Argument::integer(static_cast<int32_t>(value.lVal))
          .with_conversions(conversions_of(value));
    case VT_BOOL:
      return Argument::boolean(value.boolVal != VARIANT_FALSE)
          .with_conversions(conversions_of(value));
    case VT_BSTR:
      return Argument::text(bstr_to_utf8(value.bstrVal)).with_conversions(conversions_of(value));
    default:
      return Argument::other(conversions_of(value));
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
