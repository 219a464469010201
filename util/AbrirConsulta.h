#pragma once
// Opening of a parameterised remote dataset with a list of values, one per parameter in
// declaration order. An open dataset whose parameters already hold the values is not asked for
// again: calling this for every record costs a comparison while the values repeat.
#include <initializer_list>
#include <span>

#include "host/components/SClientDataSet.h"
#include "platform/rtl/Variant.h"

// An empty or null value leaves its parameter as it was. Fails when an input parameter is
// still null, with the value library's error for a value of the wrong kind, or with the
// server's error; the dataset stays closed then. Ends on the first row when there are rows.
void AbrirConsulta(SClientDataSet& pQrConsulta, std::span<const rtl::Variant> pVaValores);
// The values written out at the call, as a list that needs no storage of its own: a record
// opens two lookups this way.
inline void AbrirConsulta(SClientDataSet& pQrConsulta,
                          std::initializer_list<rtl::Variant> pVaValores) {
  AbrirConsulta(pQrConsulta, std::span<const rtl::Variant>(pVaValores.begin(), pVaValores.size()));
}
