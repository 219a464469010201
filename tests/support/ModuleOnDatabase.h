#pragma once
// A test of the loaded module on a database of either engine: the database, the module once a
// test loads it, a folder for the files it writes and the path a test picks there. The module
// goes first and the clock a test set is the system's again when it ends.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "platform/rtl/DateTime.h"
#include "tests/support/Engines.h"
#include "tests/support/LoadedModule.h"

class ModuleOnDatabase : public ::testing::TestWithParam<Engine> {
protected:
  ~ModuleOnDatabase() override {
    module.reset();
    rtl::setClock({});
  }

  // A pending movement of company 1 on that date, to that account.
  void movement(const rtl::Variant& date, const QString& account) {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, COD_CONC, "
                           "COD_CUEN, NAT_TRAN, VAL_TRAN, EST_MOVI) "
                           "VALUES (1, :F, 'O', 10, :C, 'D', 1, 'P')"),
            {date, rtl::Variant(account)});
  }

  TFrmNmDalvo& form() { return module->form(); }
  TDtmNmDalvo& dtm() { return module->dtm(); }

  TestDatabase db{GetParam()};
  std::optional<LoadedModule> module;
  QTemporaryDir dir;
  QString path;
};
