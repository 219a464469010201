// The form while a run pumps the message queue, on both engines: the record builder is held in
// its pump after its second record while the test tries every way to change what the run reads.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "generation/DNmDalvo.h"
#include "platform/vcl/Application.h"
#include "tests/support/Engines.h"
#include "tests/support/LoadedModule.h"
#include "tests/support/ModuleOnDatabase.h"
#include "tests/support/PumpProbe.h"
#include "tests/support/QtTestSupport.h"
#include "ui/UINFOP50.h"
#include "ui/UNmDalvo.h"

using rtl::Variant;

void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

class DuringARun : public ModuleOnDatabase {
protected:
  DuringARun() {
    rtl::setClock([] { return rtl::encodeDate(2024, 3, 15) + rtl::encodeTime(9, 0, 0, 0); });
    db.addCompany(1);
    db.addCompany(2, QStringLiteral("OTRA EMPRESA"));
    // The first selection is March; April is what a second query would bring.
    for (int day : {4, 5, 6, 7})
      movement(dt(2024, 3, day), QStringLiteral("5105%1").arg(day));
    for (int day : {1, 2, 3})
      movement(dt(2024, 4, day), QStringLiteral("2505%1").arg(day));
    module.emplace(db);
    path = dir.filePath(QStringLiteral("marzo.txt"));
    module->dialogs.confirmAnswer = vcl::ModalResult::Yes;
    module->dialogs.savePath = path;
  }

  // The March query and criteria, as a person sets them.
  void queryMarch() {
    TFrmNmDalvo& f = form();
    f.EdFechaInicial->setText(QStringLiteral("01/03/2024"));
    f.EdFechaFinal->setText(QStringLiteral("31/03/2024"));
    f.QSDBQbe1->click();
    ASSERT_EQ(dtm().QryNmNcmov->RecordCount(), 4);
    f.EdTipDoc->setText(QStringLiteral("NM"));
    f.EdConDoc->setText(QStringLiteral("12"));
  }

  // Every control that changes what a run reads, or starts another query or run.
  std::vector<QWidget*> held() {
    TFrmNmDalvo& f = form();
    return {f.QSDBQbe1, f.BitBtnAcepta, f.EdFechaInicial, f.QsFecha1,   f.EdFechaFinal,
            f.QsFecha2, f.EdTipDoc,     f.EdConDoc,       f.ChkBasRete, f.cmbEmpresa};
  }

  // What the form shows of the criteria.
  QStringList criteria() {
    TFrmNmDalvo& f = form();
    return {f.EdFechaInicial->text(),
            f.QsFecha1->Fecha,
            f.EdFechaFinal->text(),
            f.QsFecha2->Fecha,
            f.EdTipDoc->text(),
            f.EdConDoc->text(),
            f.ChkBasRete->isChecked() ? QStringLiteral("bases") : QStringLiteral("sin bases"),
            QString::number(f.cmbEmpresa->Codigo())};
  }

  // The accounts of the file's lines (columns 27 to 42) with their document type (1 to 4).
  QStringList fileLines() {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return {QStringLiteral("no file")};
    QStringList out;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty())
        out << QString::fromLatin1(line.left(4) + line.mid(26, 16)).trimmed();
    return out;
  }

  QStringList states() {
    QStringList out;
    appserver::ScopedStatement s =
        db.db().prepare(QStringLiteral("SELECT COD_CUEN, EST_MOVI FROM NM_NCMOV ORDER BY ID_MOVI"));
    while (s->next())
      out << s->value(0).toString().trimmed() + u' ' + s->value(1).toString();
    return out;
  }
};

// While the run is held, everything that could reach the criteria arrives: clicks and keys
// posted as a user's would be, the host's calls, queued calls. None reaches the run, and the
// form shows the run's criteria throughout.
TEST_P(DuringARun, CriteriaHoldStillAndComeBackAfterTheRun) {
  TFrmNmDalvo& f = form();
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  queryMarch();
  const QStringList before = criteria();
  f.EdConDoc->setFocus();

  PumpProbe held(
      [] { return PumpProbe::builtRecords() >= 2; },
      [&] {
        for (QWidget* w : this->held())
          EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // Set QNMDALVO_CAPTURAS to a folder to keep pictures of the form and the progress window.
        if (const char* folder = std::getenv("QNMDALVO_CAPTURAS")) {
          const QDir pictures(QString::fromLocal8Bit(folder));
          EXPECT_TRUE(f.grab().save(pictures.filePath(QStringLiteral("formulario-en-curso.png"))));
          EXPECT_TRUE(FrmInfoP50->grab().save(pictures.filePath(QStringLiteral("progreso.png"))));
        }
        module->requests.reset();

        // A user's input, queued for the pumps still to come.
        PostClick(f.QSDBQbe1);
        PostClick(f.ChkBasRete);
        for (QWidget* w :
             {static_cast<QWidget*>(f.EdTipDoc), static_cast<QWidget*>(f.cmbEmpresa)}) {
          QCoreApplication::postEvent(
              w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
          QCoreApplication::postEvent(
              w, new QKeyEvent(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9")));
        }
        // The host's calls, now and queued.
        f.EdFechaInicial->setText(QStringLiteral("01/04/2024"));
        f.EdFechaFinal->setText(QStringLiteral("30/04/2024"));
        f.QsFecha1->PickDate(rtl::encodeDate(2024, 4, 1));
        f.EdTipDoc->setText(QStringLiteral("XX"));
        f.EdConDoc->setText(QStringLiteral("YY"));
        f.ChkBasRete->setChecked(true);
        EXPECT_TRUE(f.cmbEmpresa->SetCodigo(2));
        f.QSDBQbe1->Execute();
        f.QSDBQbe1->click();
        QMetaObject::invokeMethod(
            f.EdFechaFinal, [&f] { f.EdFechaFinal->setText(QStringLiteral("30/04/2024")); },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            f.cmbEmpresa, [&f] { f.cmbEmpresa->setCurrentIndex(1); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(f.QSDBQbe1, &QAbstractButton::click, Qt::QueuedConnection);

        EXPECT_EQ(criteria(), before);
        EXPECT_EQ(vcl::Application().Tag(), 1);
        EXPECT_EQ(module->requests.total(), 0);
        EXPECT_EQ(dtm().QryNmNcmov->RecordCount(), 4);
      });
  f.BitBtnAcepta->click();
  ASSERT_TRUE(held.ran());

  EXPECT_EQ(module->dialogs.messages,
            QStringList{QStringLiteral("Se genero correctamente el plano en la ruta: ") + path});
  EXPECT_EQ(fileLines(), (QStringList{"NM  51054", "NM  51055", "NM  51056", "NM  51057"}));
  EXPECT_EQ(states(), (QStringList{"51054 G", "51055 G", "51056 G", "51057 G", "25051 P", "25052 P",
                                   "25053 P"}));
  for (QWidget* w : this->held())
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(criteria(), before);
  EXPECT_EQ(f.focusWidget(), f.EdConDoc); // the form's focus, once it is active again
  EXPECT_EQ(vcl::Application().Tag(), 1);
  EXPECT_FALSE(dtm().QryNmNcmov->Active());

  // The form works as before: another company and query.
  ASSERT_TRUE(f.cmbEmpresa->SetCodigo(2));
  EXPECT_EQ(vcl::Application().Tag(), 2);
  f.QSDBQbe1->click();
  EXPECT_TRUE(dtm().QryNmNcmov->Active());
}

// Stopped, failed or given no file, a run gives every control back the state it had: enabled,
// or disabled by the host before the run.
TEST_P(DuringARun, ControlsComeBackWhateverTheOutcome) {
  const struct {
    const char* name;
    bool stop;
    std::optional<QString> savePath;
    bool error;
  } cases[] = {
      {"Stopped", true, path, false},
      {"FileCannotBeWritten", false, dir.filePath(QStringLiteral("no/such/folder/x.txt")), true},
      {"NoFileChosen", false, std::nullopt, false},
  };
  TFrmNmDalvo& f = form();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::ScriptedDialogs& dialogs = module->dialogs;
    dialogs = vcl::ScriptedDialogs();
    dialogs.confirmAnswer = vcl::ModalResult::Yes;
    dialogs.savePath = c.savePath;
    queryMarch();
    f.ChkBasRete->setEnabled(false);
    const QStringList before = criteria();
    PumpProbe probe([] { return PumpProbe::builtRecords() >= 1; },
                    [&] {
                      if (c.stop)
                        FrmInfoP50->BDetenerProcesoClick(FrmInfoP50);
                    });
    // The accept as the button runs it, so a failure shows as the user would see it.
    QTest::mouseClick(f.BitBtnAcepta, Qt::LeftButton);
    EXPECT_EQ(dialogs.questions.size(), c.error ? 2 : 1); // the question, then the error
    for (QWidget* w : held())
      EXPECT_EQ(w->isEnabled(), w != f.ChkBasRete) << w->objectName().toStdString();
    EXPECT_EQ(criteria(), before);
    EXPECT_EQ(FrmInfoP50, nullptr);
    f.ChkBasRete->setEnabled(true);
  }
  EXPECT_EQ(states(), (QStringList{"51054 P", "51055 P", "51056 P", "51057 P", "25051 P", "25052 P",
                                   "25053 P"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DuringARun, bothEngines(), engineName);

} // namespace
