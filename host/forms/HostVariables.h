/*
 * Declares the process-wide text settings that host and module code exchange without passing
 * parameters. Nothing signals a change, so a value has to be set before its reader runs.
 */
#pragma once
// The host's variables: one copy in the process, shared by the host program and the module.
#include <QString>
#include <QStringList>

#include "host/forms/HostFormsExport.h"

HOST_FORMS_EXPORT extern QString gStParSrv;
HOST_FORMS_EXPORT extern QString gStParUsu;
HOST_FORMS_EXPORT extern QString gStParPas;
// Company code as text; FormCreate trims it and falls back to the first company when it is no
// number.
HOST_FORMS_EXPORT extern QString gStParEmp;
HOST_FORMS_EXPORT extern QString gStParHpv;
HOST_FORMS_EXPORT extern QString gStAliasCnx;
HOST_FORMS_EXPORT extern QString gStProtocolo;
HOST_FORMS_EXPORT extern QString gStServerGUID;
HOST_FORMS_EXPORT extern QString gStServerName;
HOST_FORMS_EXPORT extern QString gStServerGUIDNet;
HOST_FORMS_EXPORT extern QString gStServerNameNet;
HOST_FORMS_EXPORT extern QString gStPublicKeyToken;
HOST_FORMS_EXPORT extern QString gStVersionCliente;
HOST_FORMS_EXPORT extern QString gStFechaCliente;
HOST_FORMS_EXPORT extern QString gStCodiUsua;
HOST_FORMS_EXPORT extern QString gStNombProg;
HOST_FORMS_EXPORT extern QStringList gSlParams;
