// The host reads the module through widget names and texts: each is made here by the module's
// own code and read by the host's, so a renamed widget or a reworded text that the shared
// contract does not follow fails here, not in the host's exit codes or its run history.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/components/SDCOMConnection.h"
#include "host/components/TQSDBQbe.h"
#include "host/components/TQsCmbCodigo.h"
#include "host/contract/ModuleProtocol.h"
#include "host/tarvel/interface_file/CountLabel.h"
#include "host/tarvel/interface_file/SuccessMessage.h"
#include "platform/vcl/TGauge.h"
#include "tests/support/LoadedModule.h"
#include "ui/UINFOP50.h"
#include "ui/UNmDalvo.h"

using rtl::Variant;

void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// Whether the parent holds a child of the kind the host takes it for, under the name.
template <typename W> std::function<bool(QObject&, const char*)> holds() {
  return [](QObject& parent, const char* name) {
    return parent.findChild<W*>(QLatin1String(name)) != nullptr;
  };
}

struct Part {
  const char* name;
  std::function<bool(QObject&, const char*)> found;
};

void expectParts(QObject& parent, const std::vector<Part>& parts) {
  for (const Part& p : parts)
    EXPECT_TRUE(p.found(parent, p.name)) << p.name;
}

TEST(ModuleProtocol, TheProgressWindowBearsTheNamesTheHostWatches) {
  TFrmInfoP50 window;
  EXPECT_STREQ(window.metaObject()->className(), contract::kProgressWindowClass);
  EXPECT_EQ(window.objectName(), QLatin1String(contract::kProgressWindow));
  expectParts(window, {{contract::kStopButton, holds<QToolButton>()},
                       {contract::kProgressGauge, holds<vcl::TGauge>()},
                       {contract::kLastErrorLabel, holds<QLabel>()},
                       {contract::kCloseButton, holds<QWidget>()}});
}

class ModuleProtocolRun : public ::testing::Test {
protected:
  ModuleProtocolRun() {
    db.addCompany(1);
    db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_rete) VALUES (1, 71)"));
    module.emplace(db, 1);
  }

  void movement(const char* account, const char* profitCentre, const char* description) {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CONT, TIP_CONT, "
                           "COD_CONC, COD_TERC, CCO_RELA, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, "
                           "SUB_CUE4, SUB_CUE5, NAT_TRAN, VAL_BASE, VAL_TRAN, OBS_ERVA, EST_MOVI) "
                           "VALUES (1, :F, 1, 'O', 10, 1006, :R, :A, '.', '.', '.', '.', '.', "
                           "'C', 0, 7, :X, 'P')"),
            {dt(2024, 3, 25), Variant(QString::fromUtf8(profitCentre)),
             Variant(QString::fromUtf8(account)), Variant(QString::fromUtf8(description))});
  }

  template <typename W> W& part(const char* name) {
    auto* w = module->form().findChild<W*>(QLatin1String(name));
    if (!w)
      throw std::runtime_error(std::string("the form has no ") + name);
    return *w;
  }

  // March queried as the host's export does it; the count the host reads from the label.
  std::optional<long long> query() {
    part<QLineEdit>(contract::kFromDateEdit).setText(QStringLiteral("01/03/2024"));
    part<QLineEdit>(contract::kToDateEdit).setText(QStringLiteral("31/03/2024"));
    part<TQSDBQbe>(contract::kQueryButton).click();
    return tarvel::selectedCountIn(part<QLabel>(contract::kCountLabel).text());
  }

  // The run accepted without marking: the module's messages.
  QStringList run() {
    part<QLineEdit>(contract::kDocumentTypeEdit).setText(QStringLiteral("NM"));
    part<QLineEdit>(contract::kDocumentConceptEdit).setText(QStringLiteral("12"));
    module->dialogs.confirmAnswer = vcl::ModalResult::No;
    module->dialogs.savePath = path;
    module->dialogs.messages.clear();
    part<QPushButton>(contract::kAcceptButton).click();
    return module->dialogs.messages;
  }

  TestDatabase db;
  std::optional<LoadedModule> module;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plano.txt"));
};

TEST_F(ModuleProtocolRun, TheFormBearsTheNamesTheHostDrives) {
  expectParts(module->form(), {{contract::kCompanyBox, holds<TQsCmbCodigo>()},
                               {contract::kFromDateEdit, holds<QLineEdit>()},
                               {contract::kToDateEdit, holds<QLineEdit>()},
                               {contract::kQueryButton, holds<TQSDBQbe>()},
                               {contract::kCountLabel, holds<QLabel>()},
                               {contract::kDocumentTypeEdit, holds<QLineEdit>()},
                               {contract::kDocumentConceptEdit, holds<QLineEdit>()},
                               {contract::kWithholdingBasesBox, holds<QCheckBox>()},
                               {contract::kConnection, holds<SDCOMConnection>()},
                               {contract::kAcceptButton, holds<QPushButton>()}});
}

TEST_F(ModuleProtocolRun, TheHostReadsTheCountAndTheClosingMessageTheModuleWrites) {
  const struct {
    const char* name;
    std::vector<std::vector<const char*>> movements; // account, profit centre, description
    tarvel::LossCount cut, replaced;
  } cases[] = {
      {"nothing altered", {{"51050601", "ABC", "NOMINA"}}, {}, {}},
      {"a value cut, characters of two fields",
       {{"51050601", "12345678901234567", "NOMINA"}, {"5105✓", "ABC", "PAGO ✓"}},
       {1, QStringLiteral("CEN_UTIL")},
       {2, QStringLiteral("COD_CUEN: 1, OBS_ERVA: 1")}},
      {"values cut in two fields, a character",
       {{"51050123456789012", "12345678901234567", "PAGO ✓"}},
       {2, QStringLiteral("COD_CUEN: 1, CEN_UTIL: 1")},
       {1, QStringLiteral("OBS_ERVA")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db.exec(QStringLiteral("DELETE FROM NM_NCMOV"));
    for (const auto& m : c.movements)
      movement(m[0], m[1], m[2]);
    EXPECT_EQ(query(), static_cast<long long>(c.movements.size()));
    const QStringList messages = run();
    // The run closes the query: the label shows a count of none.
    EXPECT_EQ(tarvel::selectedCountIn(part<QLabel>(contract::kCountLabel).text()), 0);
    ASSERT_EQ(messages.size(), 1);
    // As the module shows it, and with the terminal's line ends as "revisar" reads it.
    for (const QString& message : {messages[0], QString(messages[0]).replace(u'\r', u'\n')}) {
      const std::optional<tarvel::SuccessMessage> told = tarvel::readSuccessMessage(message);
      ASSERT_TRUE(told) << message.toStdString();
      EXPECT_EQ(told->file, path);
      EXPECT_EQ(told->cut.count, c.cut.count);
      EXPECT_EQ(told->cut.fields, c.cut.fields);
      EXPECT_EQ(told->replaced.count, c.replaced.count);
      EXPECT_EQ(told->replaced.fields, c.replaced.fields);
    }
  }
}

} // namespace
