#include "tools/dictionary_builder/dictionary_records.h"

#include "text/diacritic_variants.h"
#include "text/letters.h"
#include "text/utf8.h"

namespace orzu::builder {

std::string canonical_word(std::string_view written) {
  // Most words of a body are plain ASCII: only their case can change.
  if (!has_non_ascii(written)) {
    std::string word(written);
    for (char& c : word) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
  }
  return cedilla_to_comma(to_lower_text(fold_foreign_diacritics(written)));
}

FormRecord make_form(std::string_view written) {
  FormRecord form;
  form.inflection_dia = canonical_word(written);
  form.inflection = fold_all_diacritics(form.inflection_dia);
  return form;
}

}  // namespace orzu::builder
