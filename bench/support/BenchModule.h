#pragma once
// The module as the host has it after a load, over a database file: host variables set, the
// data module and the process form created (offscreen unless the environment says otherwise).
#include <QString>

#include "host/appserver/AppServer.h"

class TDtmNmDalvo;
class TFrmNmDalvo;

class BenchModule {
public:
  BenchModule(const QString& databaseFile, int company);
  ~BenchModule();
  BenchModule(const BenchModule&) = delete;
  BenchModule& operator=(const BenchModule&) = delete;

  TDtmNmDalvo& dtm();
  TFrmNmDalvo& form();
  appserver::AppServer& server();
};

// The one QApplication of a benchmark; call before anything that makes a widget.
void ensureBenchApplication();
