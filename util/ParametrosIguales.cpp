/*
 * Compares values with a dataset's parameters by position, stopping with false at the first that
 * differs or is empty or null.
 */
#include "util/ParametrosIguales.h"

bool ParametrosIguales(const SClientDataSet& pQrConsulta,
                       std::span<const rtl::Variant> pVaValores) {
  if (pVaValores.empty())
    return false;
  for (size_t i = 0; i < pVaValores.size(); ++i) {
    const rtl::Variant& valor = pVaValores[i];
    if (valor.isEmptyOrNull() || !(pQrConsulta.Params()[static_cast<int>(i)].Value() == valor))
      return false;
  }
  return true;
}
