// The host window of `tarvel gui` closed while the module's run pumps the queue: it asks, and on
// yes the run stops, the module goes and then the window closes; on no the run goes on.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/forms/TFrmFormaProcesos.h"
#include "host/tarvel/HostWindow.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/PumpProbe.h"
#include "tests/support/TestDatabase.h"

namespace {

const QString kStopQuestion =
    QStringLiteral("Se está generando el plano. ¿Desea detener el proceso?");

class HostWindowDuringARun : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("TARVEL_MODULO", QNMDALVO_PATH);
    database.addCompany(1);
    for (int day = 1; day <= 5; ++day)
      database.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, "
                                   "COD_CONC, COD_CUEN, NAT_TRAN, VAL_TRAN, EST_MOVI) "
                                   "VALUES (1, :F, 'O', 10, '5105', 'D', 1, 'P')"),
                    {dt(2024, 3, day)});
    vcl::SetDialogProvider(&dialogs);
    dialogs.savePath = dir.filePath(QStringLiteral("plano.txt"));
  }
  void TearDown() override { vcl::SetDialogProvider(nullptr); }

  long long marked() {
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'G'"))
        .toInt64();
  }

  TestDatabase database;
  vcl::ScriptedDialogs dialogs;
  QTemporaryDir dir;
};

TEST_F(HostWindowDuringARun, ClosingAsksAndStopsTheRunOnYes) {
  const struct {
    const char* name;
    vcl::ModalResult answer;
    bool closed;
    long long marked;
  } cases[] = {{"Yes", vcl::ModalResult::Yes, true, 0}, {"No", vcl::ModalResult::No, false, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs = vcl::ScriptedDialogs();
    dialogs.savePath = dir.filePath(QStringLiteral("plano.txt"));
    dialogs.confirmAnswer = vcl::ModalResult::Yes; // the module's question: mark them
    database.exec(QStringLiteral("UPDATE NM_NCMOV SET EST_MOVI = 'P'"));
    tarvel::HostWindow window(
        {QStringLiteral("sqlite"), database.path(), {}, {}, {}, QStringLiteral("1"), {}, {}});
    window.show();
    QPointer<TFrmFormaProcesos> form =
        window.findChild<TFrmFormaProcesos*>(QStringLiteral("FrmNmDalvo"));
    ASSERT_FALSE(form.isNull());
    form->findChild<QLineEdit*>(QStringLiteral("EdFechaInicial"))->setText("01/03/2024");
    form->findChild<QLineEdit*>(QStringLiteral("EdFechaFinal"))->setText("31/03/2024");
    form->QSDBQbe1->click();

    bool stillOpen = false;
    PumpProbe probe(
        [] { return PumpProbe::builtRecords() >= 2; },
        [&] {
          dialogs.confirmAnswer = c.answer;
          window.close();
          window.close(); // a second request while the first is being handled asks nothing more
          stillOpen = window.isVisible();
        });
    form->BitBtnAcepta->click();
    QApplication::processEvents();

    ASSERT_TRUE(probe.ran());
    EXPECT_TRUE(stillOpen); // the run was still on the stack
    EXPECT_EQ(dialogs.questions.count(kStopQuestion), c.closed ? 1 : 2);
    EXPECT_EQ(window.isVisible(), !c.closed);
    EXPECT_EQ(form.isNull(), c.closed);
    EXPECT_EQ(marked(), c.marked);
    // Without a run the window closes without a question.
    window.close();
    EXPECT_FALSE(window.isVisible());
  }
}

} // namespace
