#pragma once
// The module's entry points, the only way in for the host. The stdcall and register conventions
// of the desktop platform do not exist here: every entry point has an extern "C" name and the
// platform's C calling convention, with the argument types declared below.
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <cstdint>

#include "module/QNmDalvoExport.h"
#include "platform/rtl/WideString.h"

#define QNMDALVO_ENTRY extern "C" QNMDALVO_EXPORT

// Load arguments: 1 unused, 2 protocol, 3 connection alias, 4 server, 5 user, 6 password,
// 7 company, 8 extra parameters, 9 "client version;client date". Texts are copied; a null one
// reads as empty. Returns the handle of the form's window.
QNMDALVO_ENTRY WId QOpLoadDll(std::int32_t reservado, rtl::BSTR protocolo, rtl::BSTR alias,
                              rtl::BSTR servidor, rtl::BSTR usuario, rtl::BSTR clave,
                              rtl::BSTR empresa, rtl::BSTR parametros, rtl::BSTR versionFecha);
QNMDALVO_ENTRY WId QOpLoadDllW(std::int32_t reservado, const char16_t* protocolo,
                               const char16_t* alias, const char16_t* servidor,
                               const char16_t* usuario, const char16_t* clave,
                               const char16_t* empresa, const char16_t* parametros,
                               const char16_t* versionFecha);
// Closes and destroys the form, then the data module; nothing when nothing is loaded.
QNMDALVO_ENTRY void QOpUnLoadDll();

// Resizes reach the form's own methods; nothing happens while no form exists.
QNMDALVO_ENTRY void CambiarAltura(std::int32_t alto);
QNMDALVO_ENTRY void CambiarTamano(std::int32_t ancho, std::int32_t alto);
// Both texts are converted (first, then second) before anything is resized.
QNMDALVO_ENTRY void CambiarTamanoW(const QString& ancho, const QString& alto);

// *resultado is released and receives a new wide string that the caller owns.
QNMDALVO_ENTRY void getServerGuidNet(rtl::BSTR* resultado);
QNMDALVO_ENTRY void getServerNameNet(rtl::BSTR* resultado);
QNMDALVO_ENTRY void getServerPublicT(rtl::BSTR* resultado);
// *resultado and the result: the module's own constant text, valid while the library is loaded.
QNMDALVO_ENTRY const char16_t* getServerGuidNetW(const char16_t** resultado);
QNMDALVO_ENTRY const char16_t* getServerNameNetW(const char16_t** resultado);
QNMDALVO_ENTRY const char16_t* getServerPublicTW(const char16_t** resultado);
