// A person's whole run through the form, on both engines: pick the company, type the dates,
// query, set the criteria, accept, answer the dialogs; then the file, the movements' state and
// what the form shows afterwards.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include "generation/DNmDalvo.h"
#include "host/tarvel/interface_file/InterfaceFileCheck.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "tests/support/Engines.h"
#include "tests/support/LoadedModule.h"
#include "tests/support/ModuleOnDatabase.h"
#include "tests/support/QtTestSupport.h"
#include "ui/UINFOP50.h"
#include "ui/UNmDalvo.h"

using rtl::Variant;

// Stays in the global namespace, where QString lives: GoogleTest finds PrintTo by
// argument-dependent lookup, so inside the anonymous namespace below it would be missed and
// failures would not show readable text.
void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// Blank columns of the expected lines; the number in each name is the width in characters, so an
// empty field still keeps the later ones in place.
const char kB2[] = "  ";
const char kB4[] = "    ";
const char kB8[] = "        ";
const char kB10[] = "          ";
const char kB16[] = "                ";
const char kB17[] = "                 ";

// One line of the interface file: the record's fields, less the record's last character.
QByteArray line(std::initializer_list<QByteArray> fields) {
  QByteArray text;
  for (const QByteArray& f : fields)
    text += f;
  // Drops one character of the last field: "1   " is given at its full width of four and reaches
  // the file as "1  " before the CR LF.
  text.chop(1);
  return text + "\r\n";
}

// Pads to the 64 characters of the description column; a longer text would not be cut and would
// shift what follows it.
QByteArray description(const char* text) {
  return QByteArray(text).leftJustified(64, ' ');
}

// Builds a database with two companies and three movements of company 1, then loads the form on
// company 2, so that the test has to change the company, the dates and the criteria itself. It
// runs once for each engine given by the test parameter.
class EndToEnd : public ModuleOnDatabase {
protected:
  EndToEnd() {
    // The form proposes May; the person exports March.
    rtl::setClock([] { return rtl::encodeDate(2024, 5, 10) + rtl::encodeTime(9, 0, 0, 0); });
    db.addCompany(1);
    db.addCompany(2, QStringLiteral("OTRA EMPRESA"));
    // Concept 71 withholds in company 1 only.
    db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_rete) VALUES (1, 71)"));
    // Company 2 has another concept, so the two companies' lists of withholding concepts can be
    // told apart once the person switches to company 1.
    db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_rete) VALUES (2, 99)"));
    // Has the company, COD_CONT and account of the first movement below. The second movement's
    // account gets no row here.
    db.exec(QStringLiteral("INSERT INTO NM_NCMCO (COD_EMPR, COD_CONT, COD_CUEN, SUB_CUE1, "
                           "SUB_CUE2, SUB_CUE3, SUB_CUE4, SUB_CUE5, NOM_CUEN, MAN_BASE) VALUES "
                           "(1, 7, '23650501', '.', '.', '.', '.', '.', 'RETENCIONES', 'S')"));
    // A debit and a credit in March, which are to be exported, and a movement in April, which the
    // first range must leave out and the second query must find still pending.
    movement(dt(2024, 3, 25), 7, 71, 2005, "23650501", "D", 3.5, 20, "BASE");
    movement(dt(2024, 3, 25), 1, 10, 1006, "51050601", "C", 0, 7, "NOMINA");
    movement(dt(2024, 4, 2), 1, 10, 1007, "51050601", "D", 0, 1, "ABRIL");
    accumulation(dt(2024, 3, 5), "N", 7);
    accumulation(dt(2024, 3, 20), "D", 20);
    // Comes after the clock and the rows: the form takes its proposed dates from the clock and the
    // companies it lists from the database. The 2 is the company it opens with.
    module.emplace(db, 2);
    path = dir.filePath(QStringLiteral("interfaz marzo.txt"));
  }

  // Hides the shorter movement() inherited from the base fixture. Each row belongs to company 1
  // and starts pending, 'P', with no user given, which states() later shows as "P ".
  void movement(const Variant& date, int cont, int conc, double terc, const char* cuen,
                const char* nat, double base, double tran, const char* obs) {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CONT, TIP_CONT, "
                           "COD_CONC, COD_TERC, CCO_RELA, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, "
                           "SUB_CUE4, SUB_CUE5, NAT_TRAN, VAL_BASE, VAL_TRAN, OBS_ERVA, EST_MOVI) "
                           "VALUES (1, :F, :O, 'O', :C, :E, 'ABC', :A, '.', '.', '.', '.', '.', "
                           ":N, :B, :V, :X, 'P')"),
            {date, Variant::int16(cont), Variant::int16(conc), Variant::real(terc), Variant(cuen),
             Variant(nat), Variant::real(base), Variant::real(tran), Variant(obs)});
  }

  // Of the withholding movement's employee and concept.
  void accumulation(const Variant& date, const char* kind, double value) {
    db.exec(QStringLiteral("INSERT INTO NM_ACUMU (COD_EMPR, COD_EMPL, COD_CONC, FEC_ACUM, "
                           "TIP_NOMI, VAL_ACUM, VAL_TOTA) VALUES (1, 2005, 71, :F, :T, :V, 0)"),
            {date, Variant(kind), Variant::real(value)});
  }

  // Selects what the edit holds and types over it.
  static void typeOver(QWidget* edit, const QString& text) {
    // End and then Shift+Home selects the whole text, so the first key typed replaces it. Going
    // through key events makes the form react as it does to a person, with partial dates on the
    // way.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(edit, text);
  }

  // State and user of every movement in order of ID_MOVI, joined by a blank, so a movement without
  // a user ends in that blank.
  QStringList states() {
    QStringList out;
    appserver::ScopedStatement s =
        db.db().prepare(QStringLiteral("SELECT EST_MOVI, ACT_USUA FROM NM_NCMOV ORDER BY ID_MOVI"));
    while (s->next())
      out << s->value(0).toString() + u' ' + s->value(1).toString();
    return out;
  }
};

TEST_P(EndToEnd, ExportMarchAndMarkItsMovements) {
  TFrmNmDalvo& f = form();
  vcl::ScriptedDialogs& dialogs = module->dialogs;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ASSERT_EQ(f.cmbEmpresa->Codigo(), 2);
  ASSERT_EQ(f.EdFechaInicial->text(), QStringLiteral("01/05/2024"));

  // Company 1 stands just above 2 in the list, so one key press reaches it.
  QTest::keyClick(f.cmbEmpresa, Qt::Key_Up);
  ASSERT_EQ(f.cmbEmpresa->Codigo(), 1);
  EXPECT_EQ(vcl::Application().Tag(), 1);
  typeOver(f.EdFechaInicial, QStringLiteral("01/03/2024"));
  typeOver(f.EdFechaFinal, QStringLiteral("31/03/2024"));
  // The picker has to follow what was typed in its edit.
  EXPECT_EQ(f.QsFecha2->Fecha, QStringLiteral("31/03/2024"));
  QTest::mouseClick(f.QSDBQbe1, Qt::LeftButton);
  ASSERT_EQ(f.DbgrNmDcmo->model()->rowCount(), 2);
  // After a query the label has no colon before the count; once the list is closed it reads
  // "Seleccionados: 0".
  EXPECT_EQ(f.LblRegs->text(), QStringLiteral("Registros Seleccionados 2"));

  QTest::keyClicks(f.EdTipDoc, QStringLiteral("NM"));
  QTest::keyClicks(f.EdConDoc, QStringLiteral("12"));
  QTest::mouseClick(f.ChkBasRete, Qt::LeftButton);
  ASSERT_TRUE(f.ChkBasRete->isChecked());
  // The answers are set before the click because the dialogs are asked while the click is being
  // handled.
  dialogs.confirmAnswer = vcl::ModalResult::Yes;
  dialogs.savePath = path;
  QTest::mouseClick(f.BitBtnAcepta, Qt::LeftButton);

  // Comparing the whole list also proves that no other question or error was asked.
  EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral(
                                   "¿Desea actualizar el estado de los movimientos en QNMNCMOV?")});
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("Se genero correctamente el plano en la ruta: ") + path});
  EXPECT_TRUE(tarvel::checkInterfaceFile(path).wellFormed()); // as the host's checker reads it
  // Opened without text mode, so the CR LF endings are compared byte for byte.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Amounts are in hundredths, right-aligned in 17 characters: the debit of 20 gives 2000 in the
  // 24th field, the credit of 7 gives 700 in the 25th. The account is padded on the right, ABC on
  // the left, and 2005 is filled with zeros to 16. The descriptions gain the movement's year and
  // month.
  EXPECT_EQ(file.readAll().toStdString(), (line({"NM  ",
                                                 "12  ",
                                                 kB8,
                                                 "25/03/2024",
                                                 "23650501        ",
                                                 "             ABC",
                                                 "0000000000002005",
                                                 kB4,
                                                 kB16,
                                                 kB2,
                                                 kB2,
                                                 kB10,
                                                 kB10,
                                                 kB10,
                                                 kB17,
                                                 kB8,
                                                 kB16,
                                                 "              350",
                                                 kB17,
                                                 kB17,
                                                 kB10,
                                                 kB17,
                                                 kB17,
                                                 "             2000",
                                                 kB17,
                                                 description("BASE 2024-03"),
                                                 "1   "}) +
                                           line({"NM  ",
                                                 "12  ",
                                                 kB8,
                                                 "25/03/2024",
                                                 "51050601        ",
                                                 "             ABC",
                                                 "0000000000001006",
                                                 kB4,
                                                 kB16,
                                                 kB2,
                                                 kB2,
                                                 kB10,
                                                 kB10,
                                                 kB10,
                                                 kB17,
                                                 kB8,
                                                 kB16,
                                                 kB17,
                                                 kB17,
                                                 kB17,
                                                 kB10,
                                                 kB17,
                                                 kB17,
                                                 kB17,
                                                 "              700",
                                                 description("NOMINA 2024-03"),
                                                 "1   "}))
                                              .toStdString());
  // Only the two exported movements are marked and carry the user; April's is untouched.
  EXPECT_EQ(states(), (QStringList{QStringLiteral("G PRUEBAS"), QStringLiteral("G PRUEBAS"),
                                   QStringLiteral("P ")}));
  // The progress form is gone and the list is closed, so accepting again without a new query has
  // no rows to export.
  EXPECT_EQ(FrmInfoP50, nullptr);
  EXPECT_FALSE(dtm().QryNmNcmov->Active());
  EXPECT_EQ(f.DbgrNmDcmo->model()->rowCount(), 0);
  EXPECT_EQ(f.LblRegs->text(), QStringLiteral("Registros Seleccionados: 0"));

  // What remains pending, queried again; the file dialog proposes the last file.
  typeOver(f.EdFechaFinal, QStringLiteral("30/04/2024"));
  QTest::mouseClick(f.QSDBQbe1, Qt::LeftButton);
  // The range now runs from 1 March to 30 April, yet only April's movement is listed: the two of
  // March are 'G' and no longer pending.
  ASSERT_EQ(f.DbgrNmDcmo->model()->rowCount(), 1);
  dialogs.confirmAnswer = vcl::ModalResult::No;
  // With no path the scripted save dialog acts as cancelled.
  dialogs.savePath.reset();
  QTest::mouseClick(f.BitBtnAcepta, Qt::LeftButton);
  ASSERT_EQ(dialogs.saveRequests.size(), 2u);
  EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral("Interfaz.txt"));
  EXPECT_EQ(dialogs.saveRequests[1].fileName, path);
  // Still the message of the first run: the cancelled one announces no file.
  EXPECT_EQ(dialogs.messages.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, EndToEnd, bothEngines(), engineName);

} // namespace
