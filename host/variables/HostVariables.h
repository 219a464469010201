/*
 * Declares the process-wide values that a module load fills from its arguments and the server's
 * identity before it creates the data module and the form.
 */
#pragma once
// The host's variables: one copy in the process, shared by the host program and the module.
#include <QString>
#include <QStringList>

#include "host/variables/HostVariablesExport.h"

HOST_VARIABLES_EXPORT extern QString gStParSrv;
HOST_VARIABLES_EXPORT extern QString gStParUsu;
HOST_VARIABLES_EXPORT extern QString gStParPas;
HOST_VARIABLES_EXPORT extern QString gStParEmp;
// After the split it holds only the first entry beginning with "and", or nothing.
HOST_VARIABLES_EXPORT extern QString gStParHpv;
HOST_VARIABLES_EXPORT extern QString gStAliasCnx;
HOST_VARIABLES_EXPORT extern QString gStProtocolo;
HOST_VARIABLES_EXPORT extern QString gStServerGUID;
HOST_VARIABLES_EXPORT extern QString gStServerName;
HOST_VARIABLES_EXPORT extern QString gStServerGUIDNet;
HOST_VARIABLES_EXPORT extern QString gStServerNameNet;
HOST_VARIABLES_EXPORT extern QString gStPublicKeyToken;
// From "3.2;x" this takes "3.2" and gStFechaCliente takes "x".
HOST_VARIABLES_EXPORT extern QString gStVersionCliente;
HOST_VARIABLES_EXPORT extern QString gStFechaCliente;
HOST_VARIABLES_EXPORT extern QString gStCodiUsua;
HOST_VARIABLES_EXPORT extern QString gStNombProg;
// For uno "dos tres" "and x=1" the list keeps uno and dos tres.
HOST_VARIABLES_EXPORT extern QStringList gSlParams;
