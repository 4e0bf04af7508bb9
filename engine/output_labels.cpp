#include "engine/output_labels.h"

#include <new>

namespace orzu {
namespace {

constexpr char kClientDataName[] = "orzu.output_labels";

void destroy_labels(void* labels) { delete static_cast<OutputLabels*>(labels); }

std::size_t form_index(DiacriticForm form, OutputAlphabet alphabet) {
  return static_cast<std::size_t>(form) * 3 + static_cast<std::size_t>(alphabet);
}

}  // namespace

const std::string& OutputLabels::label(std::string_view name, DiacriticForm form,
                                       OutputAlphabet alphabet) {
  Labels& labels = labels_[form_index(form, alphabet)];
  if (const auto kept = labels.find(name); kept != labels.end()) return kept->second;
  if (count_ >= kMaxOutputLabels) {
    for (Labels& each : labels_) each.clear();
    count_ = 0;
  }
  ++count_;
  return labels
      .emplace(std::string(name), apply_output_diacritics(std::string(name), form, alphabet))
      .first->second;
}

OutputLabels* OutputLabels::kept_by(sqlite3* connection) {
  if (auto* kept =
          static_cast<OutputLabels*>(sqlite3_get_clientdata(connection, kClientDataName))) {
    return kept;
  }
  auto* labels = new (std::nothrow) OutputLabels;
  if (labels == nullptr) return nullptr;
  // On failure SQLite has destroyed the store already.
  if (sqlite3_set_clientdata(connection, kClientDataName, labels, destroy_labels) != SQLITE_OK) {
    return nullptr;
  }
  return labels;
}

}  // namespace orzu
