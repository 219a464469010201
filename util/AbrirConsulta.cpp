/*
 * Puts a list of values into a dataset's parameters by position and opens it, unless it is already
 * open with those same values. Each value is converted by the parameter's declared type, or by its
 * own kind when that type has no case here. The dataset is closed before the first assignment, so
 * a failure while assigning or checking leaves it closed.
 */
#include "util/AbrirConsulta.h"

#include <cstdint>

#include "platform/rtl/Exception.h"
#include "util/ParametrosIguales.h"

namespace {

using db::FieldType;
using rtl::VarKind;

// By the parameter's declared type; false when that type has no conversion of its own.
bool asignarPorTipo(db::TParam& parametro, const rtl::Variant& valor) {
  switch (parametro.DataType()) {
  case FieldType::String:
    // A text is taken as it is, with no text made of it first.
    if (const QString* texto = valor.text())
      parametro.SetAsString(*texto);
    else
      parametro.SetAsString(valor.toString());
    return true;
  case FieldType::SmallInt:
    parametro.SetAsSmallInt(static_cast<std::int16_t>(valor.toInt64()));
    return true;
  case FieldType::Integer:
    parametro.SetAsInteger(valor.toInt32());
    return true;
  case FieldType::Float:
    parametro.SetAsFloat(valor.toDouble());
    return true;
  case FieldType::Date:
    parametro.SetAsDate(valor.toDouble());
    return true;
  case FieldType::DateTime:
    parametro.SetAsDateTime(valor.toDouble());
    return true;
  default:
    // Nothing has been set at this point; the false sends asignarValores on to asignarPorClase.
    return false;
  }
}

// By the kind of the value, for parameters of any other declared type.
void asignarPorClase(db::TParam& parametro, const rtl::Variant& valor) {
  switch (valor.kind()) {
  case VarKind::Int16:
    parametro.SetAsSmallInt(static_cast<std::int16_t>(valor.toInt64()));
    break;
  case VarKind::Int8:
  case VarKind::UInt8:
  case VarKind::UInt16:
  case VarKind::Int32:
  case VarKind::UInt32:
  case VarKind::UInt64:
    parametro.SetAsInteger(valor.toInt32());
    break;
  case VarKind::Single:
  case VarKind::Double:
  case VarKind::Currency:
    parametro.SetAsFloat(valor.toDouble());
    break;
  case VarKind::Date:
    parametro.SetAsDateTime(valor.toDouble());
    break;
  case VarKind::String:
    parametro.SetAsString(valor.toString());
    break;
  default:
    parametro.SetValue(valor);
    break;
  }
}

void asignarValores(db::TParams& parametros, std::span<const rtl::Variant> valores) {
  for (size_t i = 0; i < valores.size(); ++i) {
    const rtl::Variant& valor = valores[i];
    // The skipped parameter may still hold a value from an earlier call, which the next opening
    // then uses.
    if (valor.isEmptyOrNull())
      continue;
    db::TParam& parametro = parametros[static_cast<int>(i)];
    if (!asignarPorTipo(parametro, valor))
      asignarPorClase(parametro, valor);
  }
}

// The first input parameter without a value is reported by its position, counted from 1.
void exigirEntradasAsignadas(const SClientDataSet& consulta) {
  // Goes over the dataset's parameters, not the list, so a short list is caught too: two values
  // for three inputs report parameter 3 if it is still null.
  const db::TParams& parametros = consulta.Params();
  for (int i = 0; i < parametros.Count(); ++i)
    if (parametros[i].Direction() == db::ParamType::Input && parametros[i].IsNull())
      throw rtl::Exception(QStringLiteral("No se ha asignado el parámetro %1 de la consulta %2")
                               .arg(i + 1)
                               .arg(consulta.Name()));
}

} // namespace

void AbrirConsulta(SClientDataSet& pQrConsulta, std::span<const rtl::Variant> pVaValores) {
  // A list that is empty or holds a null value never counts as equal, so it reopens the dataset on
  // each call.
  if (!pQrConsulta.Active() || !ParametrosIguales(pQrConsulta, pVaValores)) {
    pQrConsulta.Close();
    asignarValores(pQrConsulta.Params(), pVaValores);
    exigirEntradasAsignadas(pQrConsulta);
    pQrConsulta.Open();
  }
  // Also done when nothing was reopened, so a repeated call goes back to the first row.
  if (pQrConsulta.Active() && !pQrConsulta.IsEmpty())
    pQrConsulta.First();
}
