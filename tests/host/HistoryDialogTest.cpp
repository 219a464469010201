// The GUI's "Historial de exportaciones" on both engines: the runs in a table, newest first,
// and an undo that asks first, tells the outcome and shows a refusal without changing anything.
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>

#include "host/tarvel/history/HistoryDialog.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/Engines.h"
#include "tests/support/QtTestSupport.h"

using rtl::Variant;

namespace {

// Both stamps carry milliseconds, which the table must show in full: 412 appears as ".412" and 7,
// zero-padded, as ".007". kApril is the later one, so its run is expected in row 0.
const rtl::TDateTime kMarch = rtl::encodeDate(2024, 4, 2) + rtl::encodeTime(8, 30, 5, 412);
const rtl::TDateTime kApril = rtl::encodeDate(2024, 5, 3) + rtl::encodeTime(9, 0, 0, 7);

// Answers as scripted, after running what another connection does while the question waits.
class AnswerAfter : public vcl::ScriptedDialogs {
public:
  // Set by a test once the dialog has loaded its rows; left empty, the question is simply
  // answered.
  std::function<void()> meanwhile;
  vcl::ModalResult MessageDlg(const QString& text, vcl::MsgDlgType type,
                              vcl::MsgDlgButtons buttons) override {
    // Limited to confirmations because a refusal also arrives here, as an Error, and would
    // otherwise run the change a second time.
    if (meanwhile && type == vcl::MsgDlgType::Confirmation)
      meanwhile();
    return ScriptedDialogs::MessageDlg(text, type, buttons);
  }
};

// Three movements already marked 'G' that form two runs, since the first two share a stamp. The
// members' order matters: `answered` refers to `dialogs`, so it is built after it and destroyed
// before it.
class Scene {
public:
  explicit Scene(Engine engine) : db(engine) {
    db.addCompany(1);
    movement(dt(2024, 3, 5), "D", 1234.56, kMarch);
    movement(dt(2024, 3, 20), "C", 1000.00, kMarch);
    movement(dt(2024, 4, 10), "C", 7.25, kApril);
    // Only the April run gets a file record, so the March row must show "(no registrado)" and
    // blanks. The recorded 725 is in hundredths and reads "7.25" in the table; of the 64-character
    // digest only the first 12 are shown.
    appserver::MarkingRuns(db.db()).recordFile(QStringLiteral("PRUEBAS"), kApril,
                                               {QStringLiteral("/datos/abril.txt"),
                                                QStringLiteral("0123456789abcdef").repeated(4), 367,
                                                1, 0, 725});
  }
  void movement(const Variant& date, const char* nature, double value, rtl::TDateTime stamp) {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, NAT_TRAN, VAL_TRAN, "
                           "EST_MOVI, ACT_HORA, ACT_USUA, ACT_ESTA) "
                           "VALUES (1, :F, :N, :V, 'G', :H, 'PRUEBAS', 'M')"),
            {date, Variant(nature), Variant::real(value), Variant::date(stamp)});
  }
  // One letter per movement in key order, so undoing the March run turns "GGG" into "PPG".
  QString states() {
    appserver::ScopedStatement s =
        db.db().prepare(QStringLiteral("SELECT EST_MOVI FROM NM_NCMOV ORDER BY ID_MOVI"));
    QString out;
    while (s->next())
      out += s->value(0).toString();
    return out;
  }

  TestDatabase db;
  AnswerAfter dialogs;
  vcl::DialogProviderScope answered{dialogs};
};

// Dereferences the item of each cell, so the dialog has to set one even where the text is blank.
QStringList row(QTableWidget& table, int r) {
  QStringList cells;
  for (int c = 0; c < table.columnCount(); ++c)
    cells << table.item(r, c)->text();
  return cells;
}

class HistoryDialog : public ::testing::TestWithParam<Engine> {};

TEST_P(HistoryDialog, ListsTheRunsAndUndoesTheChosenOneOnlyAfterAYes) {
  Scene scene(GetParam());
  tarvel::HistoryDialog dialog(scene.db.connectionValues(), 1);
  auto& table = *dialog.findChild<QTableWidget*>();
  ASSERT_EQ(table.rowCount(), 2);
  EXPECT_EQ(row(table, 0),
            (QStringList{"2024-05-03 09:00:00.007", "PRUEBAS", "10/04/2024", "10/04/2024", "1",
                         "0.00", "7.25", "/datos/abril.txt", "0123456789ab", "1", "0.00", "7.25"}));
  // The debit of 1234.56 and the credit of 1000.00 are totalled in separate columns, and the dates
  // span the run's first and last movement.
  EXPECT_EQ(row(table, 1),
            (QStringList{"2024-04-02 08:30:05.412", "PRUEBAS", "05/03/2024", "20/03/2024", "2",
                         "1,234.56", "1,000.00", "(no registrado)", "", "", "", ""}));
  QPushButton* undo = nullptr;
  // Found by part of its caption; the pointer stays null if no button matches, which the assertion
  // below catches before it is used.
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text().contains(QStringLiteral("Deshacer")))
      undo = b;
  ASSERT_TRUE(undo);
  EXPECT_FALSE(undo->isEnabled());
  table.selectRow(1);
  EXPECT_TRUE(undo->isEnabled());

  scene.dialogs.confirmAnswer = vcl::ModalResult::No;
  EXPECT_FALSE(dialog.undoSelected());
  EXPECT_EQ(scene.states(), QStringLiteral("GGG"));
  ASSERT_EQ(scene.dialogs.questions.size(), 1);
  EXPECT_TRUE(scene.dialogs.questions[0].startsWith(
      QStringLiteral("La marca 2024-04-02 08:30:05.412 del usuario PRUEBAS tiene 2 movimientos")));

  scene.dialogs.confirmAnswer = vcl::ModalResult::Yes;
  // Selected again so that the second attempt does not depend on the selection outliving the
  // declined one.
  table.selectRow(1);
  EXPECT_TRUE(dialog.undoSelected());
  EXPECT_EQ(scene.states(), QStringLiteral("PPG"));
  EXPECT_EQ(
      scene.dialogs.messages,
      QStringList{"Se devolvieron a pendiente 2 movimientos de la marca 2024-04-02 08:30:05.412."});
  // With its movements pending again the March run has nothing marked, so it leaves the list.
  EXPECT_EQ(table.rowCount(), 1);
}

TEST_P(HistoryDialog, ARunChangedWhileTheQuestionWaitsIsRefusedAndShownAsAnError) {
  Scene scene(GetParam());
  tarvel::HistoryDialog dialog(scene.db.connectionValues(), 1);
  auto& table = *dialog.findChild<QTableWidget*>();
  table.selectRow(1);
  scene.dialogs.confirmAnswer = vcl::ModalResult::Yes;
  // Movement 1 is the March run's only debit. Its value changes after the dialog read the run but
  // before the answer returns, so the undo must compare again and leave all three marked.
  scene.dialogs.meanwhile = [&] {
    scene.db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 1 WHERE ID_MOVI = 1"));
  };
  EXPECT_FALSE(dialog.undoSelected());
  EXPECT_EQ(scene.states(), QStringLiteral("GGG"));
  // The refusal comes after the confirmation, so it is the last entry recorded.
  ASSERT_EQ(scene.dialogs.questionTypes.back(), vcl::MsgDlgType::Error);
  EXPECT_TRUE(scene.dialogs.questions.back().contains(
      QStringLiteral("sus movimientos cambiaron desde la consulta")))
      << scene.dialogs.questions.back().toStdString();
  EXPECT_EQ(row(table, 1)[5], QStringLiteral("1.00")); // read again: the table shows the change
}

INSTANTIATE_TEST_SUITE_P(Engines, HistoryDialog, bothEngines(), engineName);

} // namespace
