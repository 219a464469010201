#pragma once
// The number of movements a query of the module selected, as its count label shows it.
#include <QString>
#include <optional>

namespace tarvel {

// Nothing when the label shows no count, e.g. a reworded label.
std::optional<long long> selectedCountIn(const QString& label);

} // namespace tarvel
