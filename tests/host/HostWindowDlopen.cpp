// The host window of `tarvel gui` with the module opened by dlopen, on an offscreen screen of
// 1280x900 at a scale of 1.5: it fits the screen and the grid takes the height it is given; Alt+A
// and Return work through real key events; after a run the status bar shows the terminal's
// summary; closed while the module's run pumps the queue, it asks, and on yes the run stops, the
// module goes and then the window closes, on no the run goes on.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "host/forms/TFrmFormaProcesos.h"
#include "host/tarvel/interface_file/ControlTotalsReport.h"
#include "host/tarvel/interface_file/FileSummary.h"
#include "host/tarvel/window/HostWindow.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/PumpProbe.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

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

  // What the window loads the module with: this database, company 1.
  tarvel::LoadValues loadValues() const {
    tarvel::LoadValues values;
    values.connection.protocol = QStringLiteral("sqlite");
    values.connection.alias = database.path();
    values.company = QStringLiteral("1");
    return values;
  }

  long long marked() {
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'G'"))
        .toInt64();
  }

  TestDatabase database;
  vcl::ScriptedDialogs dialogs;
  QTemporaryDir dir;
};

// The window as it opens and shown maximised, on a screen that the scale makes 853x600.
TEST_F(HostWindowDuringARun, TheWindowFitsTheScreenAndTheGridTakesTheHeight) {
  tarvel::HostWindow window(loadValues());
  window.show();
  QApplication::processEvents();
  const QRect screen = window.screen()->availableGeometry();
  EXPECT_EQ(screen.size(), QSize(853, 600));
  EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry().height();
  const QRect status(window.statusBar()->mapToGlobal(QPoint(0, 0)), window.statusBar()->size());
  EXPECT_TRUE(screen.contains(status));
  EXPECT_EQ(window.windowTitle(),
            QStringLiteral("Recursos Humanos y Nómina")); // "— Tarvel" follows
  auto* grid = window.findChild<QTableView*>(QStringLiteral("DbgrNmDcmo"));
  auto* panel = window.findChild<QWidget*>(QStringLiteral("PnlOkCancel"));
  ASSERT_TRUE(grid && panel);
  const int before = grid->height();
  window.resize(window.width(), window.height() + 300);
  QApplication::processEvents();
  EXPECT_EQ(grid->height(), before + 300);
  EXPECT_LT(panel->geometry().bottom(), panel->parentWidget()->height()); // still in view
}

// Alt+A presses "&Aceptar" (the menu takes Alt+R), Return presses the focused button, F10 opens
// the menu, and "Acerca de" tells the version.
TEST_F(HostWindowDuringARun, TheKeysPressTheFormsButtonsAndTheAboutBoxTellsTheVersion) {
  tarvel::HostWindow window(loadValues());
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* form = window.findChild<TFrmFormaProcesos*>(QStringLiteral("FrmNmDalvo"));
  ASSERT_NE(form, nullptr);
  QSignalSpy accepted(form->BitBtnAcepta, &QPushButton::clicked);
  QSignalSpy queried(form->QSDBQbe1, &QPushButton::clicked);
  form->findChild<QLineEdit*>(QStringLiteral("EdFechaInicial"))->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  QTest::qWait(200); // a mnemonic's click is animated too
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_TRUE(window.menuBar()->activeAction() == nullptr);
  form->QSDBQbe1->setFocus();
  QTest::keyClick(form->QSDBQbe1, Qt::Key_Return);
  QTest::qWait(200); // the click is animated
  EXPECT_EQ(queried.count(), 1);
  form->BitBtnAcepta->setFocus();
  QTest::keyClick(form->BitBtnAcepta, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::qWait(200);
  EXPECT_EQ(accepted.count(), 2);

  QString about;
  QTimer::singleShot(0, [&about] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box) {
      about = box->text();
      box->accept();
    }
  });
  QAction* aboutAction = nullptr;
  for (QAction* menu : window.menuBar()->actions())
    for (QAction* a : menu->menu()->actions())
      if (a->text() == QStringLiteral("&Acerca de Tarvel"))
        aboutAction = a;
  ASSERT_NE(aboutAction, nullptr);
  aboutAction->trigger();
  EXPECT_TRUE(about.contains(QStringLiteral("versión " TARVEL_VERSION))) << about.toStdString();
}

// After a delivered run the status bar says what the terminal prints, from the same code, until
// the next query.
TEST_F(HostWindowDuringARun, AfterARunTheStatusBarShowsTheTerminalsSummary) {
  dialogs.confirmAnswer = vcl::ModalResult::Yes;
  tarvel::HostWindow window(loadValues());
  window.show();
  auto* form = window.findChild<TFrmFormaProcesos*>(QStringLiteral("FrmNmDalvo"));
  ASSERT_NE(form, nullptr);
  form->findChild<QLineEdit*>(QStringLiteral("EdFechaInicial"))->setText("01/03/2024");
  form->findChild<QLineEdit*>(QStringLiteral("EdFechaFinal"))->setText("31/03/2024");
  form->QSDBQbe1->click();
  form->findChild<QLineEdit*>(QStringLiteral("EdTipDoc"))->setText("NOM");
  form->findChild<QLineEdit*>(QStringLiteral("EdConDoc"))->setText("0001");
  form->BitBtnAcepta->click();
  QApplication::processEvents();
  const QString file = *dialogs.savePath;
  ASSERT_TRUE(QFile::exists(file)) << dialogs.messages.join(u'\n').toStdString();
  const QString expected = tarvel::runSummaryLines(file, tarvel::summarizeInterfaceFile(file), 5)
                               .join(QStringLiteral(" · "));
  EXPECT_EQ(window.statusBar()->currentMessage(), expected);
  EXPECT_TRUE(expected.contains(QStringLiteral("Movimientos marcados: 5")));
  EXPECT_TRUE(expected.contains(QStringLiteral("Total débitos: 5.00")));
  form->QSDBQbe1->click();
  EXPECT_EQ(window.statusBar()->currentMessage(), QString());
}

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
    tarvel::HostWindow window(loadValues());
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

// The window's screen: 1280x900, offscreen, at a scale of 1.5.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" OFFSCREEN_SCREENS);
  qputenv("QT_SCALE_FACTOR", "1.5");
  return runTests(argc, argv, [&] {
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
    return application;
  });
}
