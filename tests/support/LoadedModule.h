#pragma once
// The module as the host would have it after a load: host variables pointing at a test
// database, the data module and the process form created, dialogs answered by a script.
#include <memory>

#include "host/appserver/AppServer.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/HostPointing.h"
#include "tests/support/RequestCounter.h"
#include "tests/support/TestDatabase.h"

class TDtmNmDalvo;
class TFrmNmDalvo;

class LoadedModule {
public:
  // The database must already hold the company rows the form lists.
  explicit LoadedModule(TestDatabase& database, int company = 1);
  ~LoadedModule();

  TDtmNmDalvo& dtm();
  TFrmNmDalvo& form();
  appserver::AppServer& server();
  vcl::ScriptedDialogs dialogs;
  RequestCounter requests; // of the form's server, from the load on
};
