#pragma once
// Whether a dataset's parameters already hold a list of values, position by position.
#include <span>

#include "host/components/SClientDataSet.h"
#include "platform/rtl/Variant.h"

// False for an empty list and for a list holding an empty or null value; parameters beyond the
// end of the list are not compared.
bool ParametrosIguales(const SClientDataSet& pQrConsulta, std::span<const rtl::Variant> pVaValores);
