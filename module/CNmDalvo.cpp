#include "module/CNmDalvo.h"

#include "generation/DNmDalvo.h"
#include "host/contract/ServerIdentity.h"
#include "host/variables/HostVariables.h"
#include "module/SepararParametros.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Trim.h"
#include "platform/vcl/Application.h"
#include "ui/UNmDalvo.h"

namespace {

// The getters hand out these very arrays.
using contract::kServerGuid;
using contract::kServerGuidNet;
using contract::kServerName;
using contract::kServerNameNet;
constexpr char16_t kPublicKeyToken[] = u"" QNMDALVO_PUBLIC_KEY_TOKEN;

struct LoadArguments {
  QString protocolo;
  QString alias;
  QString servidor;
  QString usuario;
  QString clave;
  QString empresa;
  QString parametros;
  QString versionFecha;
};

void storeIdentities() {
  gStServerGUID = QString::fromUtf16(kServerGuid);
  gStServerName = QString::fromUtf16(kServerName);
  gStServerGUIDNet = QString::fromUtf16(kServerGuidNet);
  gStServerNameNet = QString::fromUtf16(kServerNameNet);
  gStPublicKeyToken = QString::fromUtf16(kPublicKeyToken);
}

// "version;date": the first semicolon separates the two; without one the whole text is the
// version and the date is empty.
void storeClientVersion(const QString& versionFecha) {
  const qsizetype semicolon = versionFecha.indexOf(u';');
  gStVersionCliente = semicolon < 0 ? versionFecha : versionFecha.left(semicolon);
  gStFechaCliente = semicolon < 0 ? QString() : versionFecha.mid(semicolon + 1);
}

// The data module comes first: the form binds its controls to the data module's datasets.
WId load(const LoadArguments& a) {
  // An unload asked during a run frees the objects only when the run has returned; new ones made
  // before then would be freed in their place.
  if (FrmNmDalvo && FrmNmDalvo->RunGoing())
    throw rtl::Exception(
        QStringLiteral("El módulo no se puede cargar mientras termina el proceso en curso."));
  gStParSrv = a.servidor;
  gStParUsu = a.usuario;
  gStParPas = a.clave;
  gStParEmp = a.empresa;
  gStParHpv = a.parametros;
  gStAliasCnx = a.alias;
  if (!rtl::trimBlanks(gStParHpv).isEmpty())
    SepararParametros(gStParHpv);
  gStProtocolo = a.protocolo;
  storeIdentities();
  storeClientVersion(a.versionFecha);
  DtmNmDalvo = new TDtmNmDalvo;
  vcl::Application().InsertComponent(DtmNmDalvo);
  FrmNmDalvo = new TFrmNmDalvo;
  vcl::Application().InsertComponent(FrmNmDalvo);
  return FrmNmDalvo->winId();
}

void unload() {
  if (FrmNmDalvo) {
    FrmNmDalvo->close();
    delete FrmNmDalvo;
    FrmNmDalvo = nullptr;
  }
  if (DtmNmDalvo) {
    delete DtmNmDalvo;
    DtmNmDalvo = nullptr;
  }
}

void replaceBstr(rtl::BSTR* resultado, const char16_t* value) {
  if (!resultado)
    return;
  rtl::sysFreeString(*resultado);
  *resultado = rtl::sysAllocString(QString::fromUtf16(value));
}

const char16_t* handOut(const char16_t** resultado, const char16_t* value) {
  if (resultado)
    *resultado = value;
  return value;
}

} // namespace

WId QOpLoadDll(std::int32_t, rtl::BSTR protocolo, rtl::BSTR alias, rtl::BSTR servidor,
               rtl::BSTR usuario, rtl::BSTR clave, rtl::BSTR empresa, rtl::BSTR parametros,
               rtl::BSTR versionFecha) {
  return load({rtl::fromBstr(protocolo), rtl::fromBstr(alias), rtl::fromBstr(servidor),
               rtl::fromBstr(usuario), rtl::fromBstr(clave), rtl::fromBstr(empresa),
               rtl::fromBstr(parametros), rtl::fromBstr(versionFecha)});
}

WId QOpLoadDllW(std::int32_t, const char16_t* protocolo, const char16_t* alias,
                const char16_t* servidor, const char16_t* usuario, const char16_t* clave,
                const char16_t* empresa, const char16_t* parametros, const char16_t* versionFecha) {
  return load({rtl::fromWideZ(protocolo), rtl::fromWideZ(alias), rtl::fromWideZ(servidor),
               rtl::fromWideZ(usuario), rtl::fromWideZ(clave), rtl::fromWideZ(empresa),
               rtl::fromWideZ(parametros), rtl::fromWideZ(versionFecha)});
}

void QOpUnLoadDll() {
  // Asked while a run is on the stack below (from its message pump): the run stops and cleans up
  // first, and the objects it still uses are freed when it has returned.
  if (FrmNmDalvo && FrmNmDalvo->RunGoing()) {
    FrmNmDalvo->StopRun(unload);
    return;
  }
  unload();
}

void CambiarAltura(std::int32_t alto) {
  if (FrmNmDalvo)
    FrmNmDalvo->CambiarAltura(alto);
}

void CambiarTamano(std::int32_t ancho, std::int32_t alto) {
  if (FrmNmDalvo)
    FrmNmDalvo->CambiarTamano(ancho, alto);
}

void CambiarTamanoW(const QString& ancho, const QString& alto) {
  const int w = rtl::strToInt(ancho);
  const int h = rtl::strToInt(alto);
  CambiarTamano(w, h);
}

void getServerGuidNet(rtl::BSTR* resultado) {
  replaceBstr(resultado, kServerGuidNet);
}
void getServerNameNet(rtl::BSTR* resultado) {
  replaceBstr(resultado, kServerNameNet);
}
void getServerPublicT(rtl::BSTR* resultado) {
  replaceBstr(resultado, kPublicKeyToken);
}

const char16_t* getServerGuidNetW(const char16_t** resultado) {
  return handOut(resultado, kServerGuidNet);
}
const char16_t* getServerNameNetW(const char16_t** resultado) {
  return handOut(resultado, kServerNameNet);
}
const char16_t* getServerPublicTW(const char16_t** resultado) {
  return handOut(resultado, kPublicKeyToken);
}
