// What the form exports is what it shows, on both engines: a list queried for one range and the
// dates then changed, a query with dates the accept would refuse, a stop pressed while the last
// movement is built, and the first and last days the edits accept.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include "generation/DNmDalvo.h"
#include "host/tarvel/interface_file/InterfaceFileCheck.h"
#include "platform/rtl/FormatSettings.h"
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

const QString kNoRecords = QStringLiteral("No ha seleccionado registros para exportar.");
const QString kInconsistent =
    QStringLiteral("Inconsistencia en las fechas seleccionadas:") + QChar(13) +
    QStringLiteral("La fecha inicial no puede ser mayor a la fecha final.");

class FormRange : public ModuleOnDatabase {
protected:
  FormRange() {
    rtl::setClock([] { return rtl::encodeDate(2024, 3, 15) + rtl::encodeTime(9, 0, 0, 0); });
    db.addCompany(1);
    for (int day : {4, 5, 6, 7})
      movement(dt(2024, 3, day, 10), QStringLiteral("5105%1").arg(day));
    for (int day : {1, 2, 3})
      movement(dt(2024, 4, day), QStringLiteral("2505%1").arg(day));
  }
  ~FormRange() override { rtl::formatSettings() = rtl::FormatSettings(); }

  // The form on the screen and active, so keys and the focus reach it as a user's do.
  void load() {
    module.emplace(db);
    path = dir.filePath(QStringLiteral("plano.txt"));
    module->dialogs.confirmAnswer = vcl::ModalResult::Yes;
    module->dialogs.savePath = path;
    form().show();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().EdTipDoc->setText(QStringLiteral("NM"));
    form().EdConDoc->setText(QStringLiteral("12"));
  }

  void query(const QString& from, const QString& to) {
    form().EdFechaInicial->setText(from);
    form().EdFechaFinal->setText(to);
    QTest::mouseClick(form().QSDBQbe1, Qt::LeftButton);
  }

  void accept() { QTest::mouseClick(form().BitBtnAcepta, Qt::LeftButton); }

  // The accounts of the file's lines (columns 27 to 42), of a file the host's checker finds
  // well formed.
  QStringList fileLines() {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return {QStringLiteral("no file")};
    EXPECT_TRUE(tarvel::checkInterfaceFile(path).wellFormed());
    QStringList out;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty())
        out << QString::fromLatin1(line.mid(26, 16)).trimmed();
    return out;
  }

  QStringList marked() {
    QStringList out;
    appserver::ScopedStatement s = db.db().prepare(
        QStringLiteral("SELECT COD_CUEN FROM NM_NCMOV WHERE EST_MOVI = 'G' ORDER BY ID_MOVI"));
    while (s->next())
      out << s->value(0).toString().trimmed();
    return out;
  }
};

void sendKey(QWidget* edit, Qt::Key key, const QString& text, Qt::KeyboardModifiers m) {
  QKeyEvent press(QEvent::KeyPress, key, m, text);
  QApplication::sendEvent(edit, &press);
  QKeyEvent release(QEvent::KeyRelease, key, m, text);
  QApplication::sendEvent(edit, &release);
}

// The ways a user changes a date: typing over it, pasting over it, picking it.
using Change = std::function<void(vcl::TEdit*, TQsFecha*, const QString&)>;

void typed(vcl::TEdit* edit, TQsFecha*, const QString& date) {
  edit->setFocus();
  edit->end(false);
  for (int i = 0; i < 10; ++i)
    QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, date);
}

void pasted(vcl::TEdit* edit, TQsFecha*, const QString& date) {
  edit->setFocus();
  edit->selectAll();
  QApplication::clipboard()->setText(date);
  sendKey(edit, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
}

void picked(vcl::TEdit*, TQsFecha* picker, const QString& date) {
  picker->PickDate(*rtl::tryParseDate(date));
}

// Fecha Final changed from 31/03 to 05/03 after the query: the list of March is closed, the
// accept asks for a new query, and nothing is written or marked. Queried again, the run exports
// exactly the movements of the dates shown.
TEST_P(FormRange, ADateChangedAfterTheQueryClosesTheList) {
  const struct {
    const char* name;
    Change change;
    bool initial;
    bool inOneStep; // no other date on the way
  } cases[] = {
      {"TypedFinal", typed, false, false},   {"PastedFinal", pasted, false, true},
      {"PickedFinal", picked, false, true},  {"TypedInitial", typed, true, false},
      {"PastedInitial", pasted, true, true}, {"PickedInitial", picked, true, true},
  };
  load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    module->dialogs.questions.clear();
    module->dialogs.questionTypes.clear();
    query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    ASSERT_EQ(dtm().QryNmNcmov->RecordCount(), 4);
    // The same day again, pasted or picked, keeps the list.
    if (c.inOneStep) {
      c.change(c.initial ? form().EdFechaInicial : form().EdFechaFinal,
               c.initial ? form().QsFecha1 : form().QsFecha2,
               c.initial ? QStringLiteral("01/03/2024") : QStringLiteral("31/03/2024"));
      ASSERT_TRUE(dtm().QryNmNcmov->Active());
    }
    c.change(c.initial ? form().EdFechaInicial : form().EdFechaFinal,
             c.initial ? form().QsFecha1 : form().QsFecha2,
             c.initial ? QStringLiteral("06/03/2024") : QStringLiteral("05/03/2024"));
    EXPECT_FALSE(dtm().QryNmNcmov->Active());
    EXPECT_EQ(form().LblRegs->text(), QStringLiteral("Registros Seleccionados: 0"));
    accept();
    EXPECT_EQ(module->dialogs.questions, QStringList{kNoRecords});
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("no file")});
    EXPECT_EQ(marked(), QStringList());
  }
  module->dialogs.questions.clear();
  query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
  typed(form().EdFechaFinal, form().QsFecha2, QStringLiteral("05/03/2024"));
  QTest::mouseClick(form().QSDBQbe1, Qt::LeftButton);
  accept();
  EXPECT_EQ(module->dialogs.questions,
            QStringList{QStringLiteral("¿Desea actualizar el estado de los movimientos en "
                                       "QNMNCMOV?")});
  EXPECT_EQ(fileLines(), (QStringList{"51054", "51055"}));
  EXPECT_EQ(marked(), (QStringList{"51054", "51055"}));
}

// The query refuses the dates the accept refuses, with its messages and focus, naming the form a
// date takes; nothing is listed. A user separator other than "/" is named as the user writes it.
TEST_P(FormRange, TheQueryRefusesWhatTheAcceptRefuses) {
  const QString badInitial = QStringLiteral("Fecha inicial no válida. Escríbala como dd/mm/aaaa.");
  const QString badFinal = QStringLiteral("Fecha final no válida. Escríbala como dd/mm/aaaa.");
  const struct {
    const char* name;
    const char* from;
    const char* to;
    QString message;
    bool initialFocused;
  } cases[] = {
      {"EmptyInitial", "", "31/03/2024", badInitial, true},
      {"UnreadableInitial", "31/02/2024", "31/03/2024", badInitial, true},
      {"InitialWithATime", "01/03/2024 08:00", "31/03/2024", badInitial, true},
      {"EmptyFinal", "01/03/2024", "", badFinal, false},
      {"UnreadableFinal", "01/03/2024", "99/99/9999", badFinal, false},
      {"FinalBeforeInitial", "15/03/2024", "01/03/2024", kInconsistent, true},
  };
  load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::ScriptedDialogs& dialogs = module->dialogs;
    dialogs.questions.clear();
    dialogs.questionTypes.clear();
    query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    ASSERT_TRUE(dtm().QryNmNcmov->Active());
    form().EdConDoc->setFocus();
    module->requests.reset();
    query(QLatin1String(c.from), QLatin1String(c.to));
    ASSERT_EQ(dialogs.questions, QStringList{c.message});
    EXPECT_EQ(dialogs.questionTypes.at(0), vcl::MsgDlgType::Error);
    EXPECT_EQ(QApplication::focusWidget(),
              c.initialFocused ? form().EdFechaInicial : form().EdFechaFinal);
    EXPECT_FALSE(dtm().QryNmNcmov->Active());
    EXPECT_EQ(module->requests.count(QStringLiteral("DtsPNmNcmov")), 0);
    // The accept says the same of the same dates.
    dialogs.questions.clear();
    accept();
    EXPECT_EQ(dialogs.questions, QStringList{c.message});
  }
  module.reset();
  rtl::formatSettings().shortDateFormat = QStringLiteral("dd.mm.yyyy");
  rtl::formatSettings().dateSeparator = QLatin1Char('.');
  load();
  query(QStringLiteral("01.03.2024"), QStringLiteral("31/03/2024"));
  EXPECT_EQ(module->dialogs.questions,
            QStringList{QStringLiteral("Fecha final no válida. Escríbala como dd.mm.aaaa.")});
}

// "Detener Proceso" pressed while the last movement is built: every record is built, yet the run
// delivers nothing and marks nothing, as any other stop.
TEST_P(FormRange, AStopDuringTheLastMovementDeliversNothing) {
  load();
  query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
  PumpProbe probe([] { return PumpProbe::builtRecords() >= 4; },
                  [] { QTest::mouseClick(FrmInfoP50->BDetenerProceso, Qt::LeftButton); });
  accept();
  ASSERT_TRUE(probe.ran());
  EXPECT_EQ(module->dialogs.messages,
            QStringList{QStringLiteral("El proceso fue detenido: se construyeron 4 de 4 registros; "
                                       "no se generó el plano ni se actualizó el estado de los "
                                       "movimientos.")});
  EXPECT_EQ(fileLines(), QStringList{QStringLiteral("no file")});
  EXPECT_EQ(marked(), QStringList());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The first and the last day the edits accept select the same movements on both engines; the
// bound that ends 31/12/9999 lies after every moment of that day.
TEST_P(FormRange, TheFirstAndLastDaysOfTheCalendar) {
  movement(dt(1, 1, 1), QStringLiteral("FIRST"));
  movement(dt(1, 1, 2, 23, 59, 59), QStringLiteral("SECOND"));
  movement(dt(9999, 12, 30, 12), QStringLiteral("BEFORELAST"));
  movement(dt(9999, 12, 31), QStringLiteral("LAST"));
  movement(dt(9999, 12, 31, 23, 59, 59), QStringLiteral("LASTMOMENT"));
  const struct {
    const char* from;
    const char* to;
    int rows;
  } cases[] = {
      {"01/01/0001", "31/12/9999", 12}, {"01/01/0001", "01/01/0001", 1},
      {"02/01/0001", "02/01/0001", 1},  {"01/01/0001", "31/12/2023", 2},
      {"31/12/9999", "31/12/9999", 2},  {"01/04/2024", "31/12/9999", 6},
      {"30/12/9999", "30/12/9999", 1},
  };
  load();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " - " + c.to);
    query(QLatin1String(c.from), QLatin1String(c.to));
    EXPECT_EQ(dtm().QryNmNcmov->RecordCount(), c.rows);
  }
  query(QStringLiteral("01/01/0001"), QStringLiteral("31/12/9999"));
  accept();
  const QStringList all{"51054", "51055", "51056",  "51057",      "25051", "25052",
                        "25053", "FIRST", "SECOND", "BEFORELAST", "LAST",  "LASTMOMENT"};
  EXPECT_EQ(fileLines().size(), 12);
  EXPECT_EQ(marked(), all);
}

// A support document of the last days: its due date would fall after 31/12/9999, which the
// file's date column cannot hold, so the run stops before writing or marking.
TEST_P(FormRange, ADueDateAfterTheLastDayIsRefused) {
  movement(dt(9999, 12, 28), QStringLiteral("LAST"));
  db.exec(QStringLiteral("UPDATE NM_NCMOV SET SUB_CUE1 = 'CC01' WHERE COD_CUEN = 'LAST'"));
  load();
  query(QStringLiteral("01/12/9999"), QStringLiteral("31/12/9999"));
  ASSERT_EQ(dtm().QryNmNcmov->RecordCount(), 1);
  accept();
  EXPECT_EQ(module->dialogs.questions.value(1),
            QStringLiteral("Error al generar el plano: El vencimiento del documento del "
                           "28/12/9999 pasa del 31/12/9999 y no cabe en el plano."));
  EXPECT_EQ(fileLines(), QStringList{QStringLiteral("no file")});
  EXPECT_EQ(marked(), QStringList());
}

// Amounts no total can hold: infinite, near the largest double, or so many large ones that the
// sum leaves the integer it is counted in. The line says so instead of overflowing.
TEST_P(FormRange, TheTotalsLineShowsWhatCannotBeSummed) {
  db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = :V WHERE COD_CUEN = '51054'"),
          {Variant::real(std::numeric_limits<double>::infinity())});
  db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 1e308, NAT_TRAN = 'C' "
                         "WHERE COD_CUEN = '51055'"));
  // 1,100 credits of 2^53 cents each, the most an amount may hold.
  db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                         "i < 1100) INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, COD_CONC, "
                         "COD_CUEN, NAT_TRAN, VAL_TRAN, EST_MOVI) SELECT 1, :F, 'O', 10, 'X', "
                         "'C', 90071992547409.92, 'P' FROM n"),
          {dt(2024, 5, 10)});
  load();
  const struct {
    const char *from, *to;
    const char* totals;
  } cases[] = {
      {"06/03/2024", "07/03/2024", "2 movimientos    Débitos: 2.00    Créditos: 0.00"},
      {"01/03/2024", "31/03/2024",
       "4 movimientos    Débitos: no se puede mostrar    Créditos: no se puede mostrar"},
      {"01/05/2024", "31/05/2024",
       "1100 movimientos    Débitos: 0.00    Créditos: no se puede mostrar"},
  };
  for (const auto& c : cases) {
    query(QLatin1String(c.from), QLatin1String(c.to));
    EXPECT_EQ(form().LblTotales->text(), QString::fromUtf8(c.totals));
  }
  EXPECT_TRUE(module->dialogs.questions.isEmpty());
}

// The amount column made again as another schema may have it: of another type, or nullable.
void remakeAmountColumn(TestDatabase& db, const char* sqliteColumn, const char* postgresChange) {
  if (db.engine() == Engine::Postgres) {
    db.exec(QStringLiteral("ALTER TABLE NM_NCMOV ") + QLatin1String(postgresChange));
    return;
  }
  // SQLite changes no column in place: the table is made again with the other column.
  QString ddl =
      db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'NM_NCMOV'")).toString();
  const QRegularExpression column(QStringLiteral("VAL_TRAN [^,]*"));
  ASSERT_TRUE(ddl.contains(column));
  db.exec(QStringLiteral("DROP TABLE NM_NCMOV"));
  db.exec(ddl.replace(column, QLatin1String(sqliteColumn)));
}

// A schema whose amount column allows NULL or holds text: the list names the movement whose
// amount is none, and the run refuses it, before writing or marking, naming it the same way.
TEST_P(FormRange, AnAmountThatIsNoneIsNamedByTheListAndRefusedByTheRun) {
  const struct {
    const char* name;
    const char* sqliteColumn;
    const char* postgresChange;
    const char* value;
    const char* listed;
    const char* refused;
  } cases[] = {
      {"Null", "VAL_TRAN DOUBLE", "ALTER COLUMN VAL_TRAN DROP NOT NULL", "NULL", "VAL_TRAN vacío",
       "El plano no puede llevar el valor vacío en VAL_DEBL"},
      {"Text", "VAL_TRAN TEXT",
       "ALTER COLUMN VAL_TRAN DROP DEFAULT, ALTER COLUMN VAL_TRAN TYPE varchar(20)", "'abc'",
       "VAL_TRAN 'abc' no es un número", "El valor 'abc' de VAL_TRAN no es un número"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    module.reset();
    db.exec(QStringLiteral("DELETE FROM NM_NCMOV"));
    remakeAmountColumn(db, c.sqliteColumn, c.postgresChange);
    for (int day : {4, 5, 6, 7})
      movement(dt(2024, 3, day, 10), QStringLiteral("5105%1").arg(day));
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = %1, COD_TERC = 80012345 "
                           "WHERE COD_CUEN = '51056'")
                .arg(QLatin1String(c.value)));
    load();
    query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    EXPECT_TRUE(module->dialogs.questions.isEmpty());
    ASSERT_EQ(dtm().QryNmNcmov->RecordCount(), 4);
    const QString movement = QStringLiteral("movimiento del 06/03/2024, cuenta 51056, tercero "
                                            "80012345");
    EXPECT_EQ(form().LblTotales->text(), QStringLiteral("4 movimientos    ") +
                                             QString::fromUtf8(c.listed) + QStringLiteral(": ") +
                                             movement);
    accept();
    EXPECT_EQ(module->dialogs.questions.value(1), QStringLiteral("Error al generar el plano: ") +
                                                      QString::fromUtf8(c.refused) +
                                                      QStringLiteral(": ") + movement + u'.');
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("no file")});
    EXPECT_EQ(marked(), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, FormRange, bothEngines(), engineName);

} // namespace
