// The process form's own handlers on a small database through the real server: the first dates,
// the date edits and pickers, the query's date parameters and each way an accept ends early.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

#include "generation/DNmDalvo.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/LoadedModule.h"
#include "tests/support/QtTestSupport.h"
#include "ui/UINFOP50.h"
#include "ui/UNmDalvo.h"

using rtl::Variant;

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

// The development environment's windows, found by their class names.
class TAppBuilder : public QWidget {
  Q_OBJECT
};
// Both window classes sit outside the anonymous namespace and carry Q_OBJECT, so their Qt
// meta-object reports the bare class name. Without the macro it would report QWidget, and a search
// by class name would miss them.
class TPropertyInspector : public QWidget {
  Q_OBJECT
};

namespace {

// The two sentences are separated by a lone carriage return, not a line feed. The tests compare
// the whole message, so the separator has to match too.
const QString kInconsistent =
    QStringLiteral("Inconsistencia en las fechas seleccionadas:") + QChar(13) +
    QStringLiteral("La fecha inicial no puede ser mayor a la fecha final.");
const QString kNoRecords = QStringLiteral("No ha seleccionado registros para exportar.");
const QString kBadInitial = QStringLiteral("Fecha inicial no válida. Escríbala como dd/mm/aaaa.");
const QString kBadFinal = QStringLiteral("Fecha final no válida. Escríbala como dd/mm/aaaa.");
const QString kQuestion =
    QStringLiteral("¿Desea actualizar el estado de los movimientos en QNMNCMOV?");

// The constructor prepares the clock and the rows but creates no form. Each test calls load()
// itself, so it can first change the date format, the clock, the windows on hand or the tables
// that the form reads while it is being created.
class FrmNmDalvoTest : public ::testing::Test {
protected:
  FrmNmDalvoTest() {
    // A fixed day makes the current month predictable: 1 to 31 March 2024. The 10:30 adds a time
    // of day, which must not show up in the dates the form derives from the clock.
    rtl::setClock([] { return rtl::encodeDate(2024, 3, 15) + rtl::encodeTime(10, 30, 0, 0); });
    db.addCompany(1);
    db.addCompany(2, QStringLiteral("OTRA EMPRESA"));
    // One movement falls inside March 2024 and one on the last day of 1999, so a range holds one
    // or two rows depending on how far back it starts.
    movement(dt(2024, 3, 10));
    movement(dt(1999, 12, 31));
  }
  // The clock and the format settings belong to the whole process, so a test that changed them
  // would otherwise affect the next one. The form goes first, so it does not live on under
  // settings other than those it was tested with.
  ~FrmNmDalvoTest() override {
    module.reset();
    rtl::setClock({});
    rtl::formatSettings() = rtl::FormatSettings();
  }

  // Adds one debit of 2.75 for company 1 in state 'P'. Later tests count the rows still in 'P' to
  // prove that a run which ended early marked nothing. The date travels as a parameter, so its
  // text format plays no part.
  void movement(const Variant& date) {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, COD_CONC, "
                           "COD_CUEN, NAT_TRAN, VAL_TRAN, EST_MOVI) "
                           "VALUES (1, :F, 'O', 10, '51050601', 'D', 2.75, 'P')"),
            {date});
  }

  // The host's load: the data module and the form, created now.
  void load() { module.emplace(db); }

  // The form on the screen, active, so the focus can move inside it.
  void show() {
    form().show();
    form().activateWindow();
    // Activation is asynchronous, so the wait has to come before any check of the focus widget. A
    // failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  }

  // The movements of the typed range, as the query-by-example button opens them.
  void query(const QString& from, const QString& to) {
    // Both texts must be in place before Execute, because the query takes its range from the
    // edits. Setting them also runs the edits' change handlers, as typing would.
    form().EdFechaInicial->setText(from);
    form().EdFechaFinal->setText(to);
    form().QSDBQbe1->Execute();
  }

  // The accept's error message; empty when it ended normally.
  QString accept() {
    // Calls the handler directly rather than through a click, so the exception arrives here and
    // its text can be compared. An exception of another type is not caught and fails the test.
    try {
      form().BitBtnAceptaClick(form().BitBtnAcepta);
    } catch (const rtl::Exception& e) {
      return e.message();
    }
    return {};
  }

  // What every accept leaves behind, whatever its outcome; the count shows the closing of a
  // query that was open.
  void expectCleanedUp(bool queried = true) {
    // The accept creates this window and keeps it in a global pointer, so a null pointer shows
    // that the window did not outlive the run.
    EXPECT_EQ(FrmInfoP50, nullptr);
    EXPECT_FALSE(dtm().QryNmNcmov->Active());
    EXPECT_FALSE(dtm().QryNmNcmov->ControlsDisabled());
    EXPECT_TRUE(form().BitBtnAcepta->isEnabled());
    // The label tells two cases apart. Closing an open query rewrites it with a count of 0, while
    // an accept without any earlier query leaves the form's starting text.
    EXPECT_EQ(form().LblRegs->text(),
              queried ? QStringLiteral("Registros Seleccionados: 0") : QStringLiteral("Nro Regs."));
  }

  // Reads a parameter back from the dataset after query(), which shows the dates the form computed
  // rather than the texts in the edits.
  rtl::TDateTime param(const char* name) {
    return dtm().QryNmNcmov->Params().ParamByName(QLatin1String(name)).AsDateTime();
  }

  TFrmNmDalvo& form() { return module->form(); }
  TDtmNmDalvo& dtm() { return module->dtm(); }

  // The database is declared before the module because members are destroyed in reverse order: the
  // form and its data module must be gone before the database they work on.
  TestDatabase db;
  std::optional<LoadedModule> module;
};

// On 15 March 2024, outside the development environment, for several user date formats. The
// pickers end in the user's format: the edits' change handlers write them again.
TEST_F(FrmNmDalvoTest, FirstDatesAreTheCurrentMonth) {
  // Edits and pickers have separate expectations because they can differ. With "d/m/yyyy" the edit
  // shows 01/03/2024, two digits for day and month, while its picker holds 1/3/2024.
  const struct {
    const char* name;
    const char* format;
    char separator;
    const char *first, *last;             // the edits
    const char *firstPicked, *lastPicked; // the pickers
  } cases[] = {
      {"DefaultFormat", "dd/mm/yyyy", '/', "01/03/2024", "31/03/2024", "01/03/2024", "31/03/2024"},
      {"ShortDayFirstFormatKeepsTheFixedPattern", "d/m/yyyy", '/', "01/03/2024", "31/03/2024",
       "1/3/2024", "31/3/2024"},
      {"OtherSeparator", "dd.mm.yyyy", '.', "01.03.2024", "31.03.2024", "01.03.2024", "31.03.2024"},
      {"MonthFirstFormat", "mm/dd/yyyy", '/', "03/01/2024", "03/31/2024", "03/01/2024",
       "03/31/2024"},
      {"YearFirstFormat", "yyyy-mm-dd", '-', "2024-03-01", "2024-03-31", "2024-03-01",
       "2024-03-31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The format has to be set before load(), since the first dates are written while the form is
    // created.
    rtl::formatSettings().shortDateFormat = QLatin1String(c.format);
    rtl::formatSettings().dateSeparator = QLatin1Char(c.separator);
    load();
    // A development environment would put test values in the edits instead of the month's dates,
    // so every later check would fail for an unrelated reason. The ASSERT stops with that
    // explanation.
    ASSERT_FALSE(dtm().EnEntornoDesarrollo()) << "the tests must run without a debugger";
    EXPECT_EQ(form().EdFechaInicial->text(), QLatin1String(c.first));
    EXPECT_EQ(form().EdFechaFinal->text(), QLatin1String(c.last));
    EXPECT_EQ(form().QsFecha1->Fecha, QLatin1String(c.firstPicked));
    EXPECT_EQ(form().QsFecha2->Fecha, QLatin1String(c.lastPicked));
    // The form's own checks read them back as the same days.
    EXPECT_EQ(rtl::tryParseDate(form().EdFechaInicial->text()), rtl::encodeDate(2024, 3, 1));
    EXPECT_EQ(rtl::tryParseDate(form().EdFechaFinal->text()), rtl::encodeDate(2024, 3, 31));
    EXPECT_EQ(form().EdTipDoc->text(), QString());
    EXPECT_EQ(form().EdConDoc->text(), QString());
    EXPECT_EQ(form().getNomProg(), QStringLiteral("QNmDalvo"));
    // Drops this form so that the next case creates a new one under its own format.
    module.reset();
  }
}

// With both windows alive, the form starts with the last day of the month in both date edits and
// fixed texts in the two document edits, instead of the month's range and empty texts.
TEST_F(FrmNmDalvoTest, DevelopmentEnvironmentPutsTestValuesIn) {
  // The windows are created before load() and stay alive during it. They are never shown, so
  // merely existing is enough for the form to find them.
  TAppBuilder builder;
  builder.setWindowTitle(QStringLiteral("Proyecto1"));
  TPropertyInspector inspector;
  inspector.setWindowTitle(QStringLiteral("Object Inspector"));
  // Replaces the fixture's clock. February 2024 has 29 days, so a day in its middle must give
  // 29/02/2024; the 23:59 checks that a late hour does not push the result into the next day.
  rtl::setClock([] { return rtl::encodeDate(2024, 2, 10) + rtl::encodeTime(23, 59, 0, 0); });
  load();
  EXPECT_EQ(form().EdFechaInicial->text(), QStringLiteral("29/02/2024"));
  EXPECT_EQ(form().EdFechaFinal->text(), QStringLiteral("29/02/2024"));
  EXPECT_EQ(form().QsFecha1->Fecha, QStringLiteral("29/02/2024"));
  EXPECT_EQ(form().EdTipDoc->text(), QStringLiteral("AAAA"));
  EXPECT_EQ(form().EdConDoc->text(), QStringLiteral("BBBB"));
}

TEST_F(FrmNmDalvoTest, DateEditsTakeDigitsSeparatorAndEditingKeysOnly) {
  load();
  for (vcl::TEdit* edit : {form().EdFechaInicial, form().EdFechaFinal}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    edit->clear();
    // Of these characters the digits and the slashes get through: 1, 5, /, 0, 3, / and 2024. The
    // letters, the minus, the point, the space and the plus are dropped without ending the input.
    QTest::keyClicks(edit, QStringLiteral("1a5-. /0e3x/2024+"));
    EXPECT_EQ(edit->text(), QStringLiteral("15/03/2024"));
    // Backspace has to pass the filter as well, or a typing mistake could not be corrected. Two of
    // them take the final "24" off the year.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("15/03/20"));
  }
}

// Each event as X11 delivers it to a date edit holding "15/03/2024" with the cursor after "15";
// text that arrives without a typed key is held to the key filter's rule, character by character,
// and the edit's shortcuts (select all, cut, undo, redo) work.
TEST_F(FrmNmDalvoTest, DateEditsTakeKeyEventsAsX11SendsThem) {
  // Builds the events by hand so that the key code and the text can be chosen separately;
  // QTest::keyClick would derive one from the other. The returned function sends a press and then
  // a release, and sendEvent handles both before it returns.
  const auto key = [](Qt::Key k, const QString& text, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [=](QWidget* edit) {
      QKeyEvent press(QEvent::KeyPress, k, m, text);
      QApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, k, m, text);
      QApplication::sendEvent(edit, &release);
    };
  };
  // An input method delivers its text in one event without any key press, so a filter that watched
  // key presses alone would not see it.
  const auto commit = [](const QString& text) {
    return [=](QWidget* edit) {
      QInputMethodEvent event;
      event.setCommitString(text);
      QApplication::sendEvent(edit, &event);
    };
  };
  // Drops near the left border, at x = 2, so the accepted characters land before the first digit
  // whatever the cursor position: "3l/1" turns the text into 3/115/03/2024. The drag-enter goes
  // first, as in a real drag.
  const auto drop = [](const QString& text) {
    return [=](QWidget* edit) {
      QMimeData data;
      data.setText(text);
      const QPoint at(2, edit->height() / 2);
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(edit, &enter);
      QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(edit, &event);
    };
  };
  // Puts the text on the clipboard and sends Ctrl+V with the control character 22 as its text.
  // KeyFilterCodes shows that the key handler lets this code pass, so the refusal of unwanted
  // characters has to happen when the text is inserted.
  const auto paste = [&key](const QString& text) {
    return [=](QWidget* edit) {
      QApplication::clipboard()->setText(text);
      key(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier)(edit);
    };
  };
  // The edit's own menu, as a right click opens it, and its paste item.
  const auto menuPaste = [](const QString& text) {
    // The menu route involves no key at all, so it checks that pasted text is filtered wherever
    // the paste comes from.
    return [=](QWidget* edit) {
      QApplication::clipboard()->setText(text);
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                              edit->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(edit, &event);
      // The edit opens its menu without waiting for it to close, so the menu can be fetched here
      // as the active popup. A failed ASSERT leaves just this function, and the text comparison in
      // the loop still runs.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      const QList<QAction*> items = menu->actions();
      // Compares the start of the label because Qt appends the shortcut to it. The match relies on
      // the untranslated English label.
      const auto item = std::find_if(items.begin(), items.end(), [](QAction* a) {
        return a->text().startsWith(QLatin1String("&Paste"));
      });
      ASSERT_NE(item, items.end());
      (*item)->trigger();
      // Closes the popup so that it does not remain the active one when the next event is sent.
      menu->close();
    };
  };
  // All cases share one starting point, so the expected text shows exactly what was taken. The
  // mixed input method text holds 2, a letter, a full-width one and 4: just 2 and 4 are kept,
  // giving 1524/03/2024. A pasted " 9-9" with a line end likewise adds 99.
  const struct {
    const char* name;
    std::function<void(QWidget*)> event;
    const char* text;
  } cases[] = {
      {"DeleteWithText127", key(Qt::Key_Delete, QStringLiteral("\x7f")), "1503/2024"},
      {"KeypadDelete", key(Qt::Key_Delete, QString(), Qt::KeypadModifier), "1503/2024"},
      {"Backspace", key(Qt::Key_Backspace, QStringLiteral("\b")), "1/03/2024"},
      {"LeftThenDigit",
       [&](QWidget* e) {
         // Moves the cursor from after "15" to after "1", so the 7 goes between them and gives
         // 175. The arrow key carries no text and must still do its work.
         key(Qt::Key_Left, QString())(e);
         key(Qt::Key_7, QStringLiteral("7"))(e);
       },
       "175/03/2024"},
      {"HomeThenDelete",
       [&](QWidget* e) {
         // Home moves the cursor before the first digit, and Delete then takes away the 1. Delete
         // arrives with character 127 as its text, which must not be mistaken for typed input.
         key(Qt::Key_Home, QString())(e);
         key(Qt::Key_Delete, QStringLiteral("\x7f"))(e);
       },
       "5/03/2024"},
      {"Digit", key(Qt::Key_8, QStringLiteral("8")), "158/03/2024"},
      {"Letter", key(Qt::Key_A, QStringLiteral("a")), "15/03/2024"},
      {"Escape", key(Qt::Key_Escape, QStringLiteral("\x1b")), "15/03/2024"},
      {"OutsideTheBasicPlane", key(Qt::Key_unknown, QString::fromUtf8("\xf0\x9d\x9f\x8f")),
       "15/03/2024"}, // a bold digit one, two UTF-16 units
      {"ComposeKeyTypesTwo", key(Qt::Key_unknown, QStringLiteral("1a")), "151/03/2024"},
      {"InputMethodDigits", commit(QStringLiteral("20")), "1520/03/2024"},
      {"InputMethodMixed",
       commit(QString::fromUtf8("2O\xef\xbc\x91"
                                "4")),
       "1524/03/2024"},
      {"InputMethodNothingAllowed", commit(QString::fromUtf8("\xe6\x97\xa5")), "15/03/2024"},
      {"DropFiltered", drop(QStringLiteral("3l/1")), "3/115/03/2024"},
      {"DropRefusedWhole", drop(QStringLiteral("abc")), "15/03/2024"},
      {"PasteRefusedWhole", paste(QStringLiteral("abc")), "15/03/2024"},
      {"PasteFiltered", paste(QStringLiteral(" 9-9\r\n")), "1599/03/2024"},
      {"MenuPasteFiltered", menuPaste(QStringLiteral("x0")), "150/03/2024"},
      // The edit's own shortcuts type no character: they do their work.
      {"SelectAllThenTyping",
       [&](QWidget* e) {
         // Ctrl+A arrives with the text of code 1, which the key handler by itself refuses in
         // KeyFilterCodes. It must nevertheless reach the edit as a shortcut.
         key(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier)(e);
         // The first digit replaces the selected text and the others follow it. Had select all
         // failed, the new date would end up inside the old one.
         for (QChar c : QStringLiteral("01/04/2024"))
           key(Qt::Key_unknown, QString(c))(e);
       },
       "01/04/2024"},
      {"CutAll",
       [&](QWidget* e) {
         key(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier)(e);
         key(Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier)(e);
         // The clipboard check tells a real cut from a plain deletion, which would leave the same
         // empty edit.
         EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("15/03/2024"));
       },
       ""},
      {"UndoTheLastDigit",
       [&](QWidget* e) {
         // The 8 first makes 158/03/2024; undo must take back that single character and restore
         // the starting date.
         key(Qt::Key_8, QStringLiteral("8"))(e);
         key(Qt::Key_Z, QStringLiteral("\x1a"), Qt::ControlModifier)(e);
       },
       "15/03/2024"},
      {"RedoTheCut",
       [&](QWidget* e) {
         key(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier)(e);
         key(Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier)(e);
         // The undo brings the cut date back, and the redo, Ctrl+Shift+Z with the same control
         // character as its text, removes it again. The modifiers alone tell the two shortcuts
         // apart.
         key(Qt::Key_Z, QStringLiteral("\x1a"), Qt::ControlModifier)(e);
         key(Qt::Key_Z, QStringLiteral("\x1a"), Qt::ControlModifier | Qt::ShiftModifier)(e);
       },
       ""},
  };
  load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::TEdit* edit = form().EdFechaInicial;
    // Each case starts from the same text, whatever the previous one left. The cursor is placed
    // after the text is set, because setting the text moves it.
    edit->setText(QStringLiteral("15/03/2024"));
    edit->setCursorPosition(2);
    c.event(edit);
    EXPECT_EQ(edit->text(), QLatin1String(c.text));
  }
}

TEST_F(FrmNmDalvoTest, DateEditsTakeTheUsersDateSeparator) {
  // With a point as the user's separator the slash loses its place: "15/03.2024" keeps the point
  // and drops the slash, giving 1503.2024. The edit filters characters and does not check that the
  // result is a date.
  rtl::formatSettings().shortDateFormat = QStringLiteral("dd.mm.yyyy");
  rtl::formatSettings().dateSeparator = QLatin1Char('.');
  load();
  vcl::TEdit* edit = form().EdFechaFinal;
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("15/03.2024"));
  EXPECT_EQ(edit->text(), QStringLiteral("1503.2024"));
}

TEST_F(FrmNmDalvoTest, KeyFilterCodes) {
  load();
  // The handlers refuse a key by setting it to 0 and accept it by leaving it unchanged. The codes
  // around the accepted block 47 to 57, the slash and the ten digits, mark its limits: 46 and 58
  // are refused. A digit of another script is refused too.
  const struct {
    char16_t code;
    bool passes;
  } cases[] = {{3, true},     {8, true},     {22, true},     {47, true},  {48, true},
               {57, true},    {0, false},    {1, false},     {13, false}, {27, false},
               {32, false},   {45, false},   {46, false},    {58, false}, {92, false},
               {u'a', false}, {u'é', false}, {0x0660, false}}; // an Arabic-Indic zero
  for (const auto& c : cases)
    for (auto handler :
         {&TFrmNmDalvo::EdFechaInicialKeyPress, &TFrmNmDalvo::EdFechaFinalKeyPress}) {
      // A fresh key for each call, because the handler changes it through a reference. Both
      // handlers get the same sender, so they must apply the same rule.
      QChar key(c.code);
      (form().*handler)(form().EdFechaInicial, key);
      EXPECT_EQ(key.unicode(), c.passes ? c.code : 0) << "code " << int(c.code);
    }
}

TEST_F(FrmNmDalvoTest, TypedDateReachesItsPickerFromEightCharacters) {
  // The length counts after trimming and must be at least eight. "1/3/2024" has exactly eight and
  // becomes 01/03/2024, while " 1/3/24 " shrinks to six and is ignored. Long enough is not
  // sufficient: 31 February, digits without separators and a date with a time leave the picker
  // alone.
  const struct {
    const char* text;
    const char* fecha; // null: the picker keeps what it had
  } cases[] = {
      {"1/3/202", nullptr}, // would read as the year 202
      {"1/3/2024", "01/03/2024"}, {"01/03/24", "01/03/2024"}, {"  2/3/2024  ", "02/03/2024"},
      {" 1/3/24 ", nullptr}, // six characters once trimmed
      {"31/02/2024", nullptr},    {"12345678", nullptr},      {"01/03/2024 10:00", nullptr},
  };
  load();
  const std::pair<vcl::TEdit*, TQsFecha*> pairs[] = {{form().EdFechaInicial, form().QsFecha1},
                                                     {form().EdFechaFinal, form().QsFecha2}};
  for (const auto& [edit, picker] : pairs)
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      // Clearing first makes the following setText a real change. The marker goes into the picker
      // after that, so that a handler run by the clearing cannot overwrite it.
      edit->clear();
      picker->Fecha = QStringLiteral("antes");
      edit->setText(QLatin1String(c.text));
      EXPECT_EQ(picker->Fecha, c.fecha ? QLatin1String(c.fecha) : QLatin1String("antes"));
    }
  // A half-typed or impossible date must not raise a message box while the user is still typing.
  EXPECT_TRUE(module->dialogs.questions.isEmpty());
}

TEST_F(FrmNmDalvoTest, PickedDateGoesIntoItsEditAnEmptyOneChangesNothing) {
  load();
  const struct {
    TQsFecha* picker;
    vcl::TEdit* edit;
    void (TFrmNmDalvo::*click)(QObject*);
  } pairs[] = {{form().QsFecha1, form().EdFechaInicial, &TFrmNmDalvo::QsFecha1Click},
               {form().QsFecha2, form().EdFechaFinal, &TFrmNmDalvo::QsFecha2Click}};
  for (const auto& p : pairs) {
    // Acts as the user choosing a day: the picker runs its click handler, which copies the date
    // into the edit.
    p.picker->PickDate(rtl::encodeDate(2024, 3, 9));
    EXPECT_EQ(p.edit->text(), QStringLiteral("09/03/2024"));
    // Clearing the field runs no handler, so the click is called by hand. The edit must keep
    // 09/03/2024 instead of being emptied.
    p.picker->Fecha.clear();
    (form().*p.click)(p.picker);
    EXPECT_EQ(p.edit->text(), QStringLiteral("09/03/2024"));
  }
}

// The query's range is whole days: from the first day's midnight up to the midnight that ends
// the last day. Dates the accept refuses are refused by the query too (UNmDalvoRangeTest).
TEST_F(FrmNmDalvoTest, QueryDatesAreWholeDays) {
  // A TDateTime counts days, so adding 1 moves to the next midnight. The single day 10 March
  // therefore runs from first + 9 to first + 10, and a range up to 31 March ends at 1 April.
  const rtl::TDateTime first = rtl::encodeDate(2024, 3, 1);
  const rtl::TDateTime afterLast = rtl::encodeDate(2024, 4, 1);
  const struct {
    const char* name;
    const char* from;
    const char* to;
    rtl::TDateTime fecinic, fecfina;
    int rows;
  } cases[] = {
      {"Range", "01/03/2024", "31/03/2024", first, afterLast, 1},
      {"FromTheLastCentury", "01/01/1999", "31/03/2024", rtl::encodeDate(1999, 1, 1), afterLast, 2},
      {"OneDay", "10/03/2024", "10/03/2024", first + 9, first + 10, 1},
  };
  load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    query(QLatin1String(c.from), QLatin1String(c.to));
    EXPECT_DOUBLE_EQ(param("FECINIC"), c.fecinic);
    EXPECT_DOUBLE_EQ(param("FECFINA"), c.fecfina);
    // The March movement is in each range; the one of 31 December 1999 joins it when the range
    // starts in 1999, hence the 2.
    EXPECT_EQ(dtm().QryNmNcmov->RecordCount(), c.rows);
  }
  EXPECT_TRUE(module->dialogs.questions.isEmpty());
}

// Each date failure moves the focus to its edit before the message; the flags stay as they were.
TEST_F(FrmNmDalvoTest, DateFailuresFocusTheEditAndCleanUp) {
  // The first four cases have one unreadable date each, and the focus goes to that edit. In the
  // last one both dates are readable but in the wrong order, and the focus goes to the initial
  // date.
  const struct {
    const char* name;
    const char* from;
    const char* to;
    QString message;
    bool initialFocused;
  } cases[] = {
      {"EmptyInitial", "", "31/03/2024", kBadInitial, true},
      {"InitialWithATime", "01/03/2024 08:00", "31/03/2024", kBadInitial, true},
      {"ImpossibleInitial", "30/02/2024", "31/03/2024", kBadInitial, true},
      {"UnreadableFinal", "01/03/2024", "3103/2024", kBadFinal, false},
      {"InitialAfterFinal", "02/03/2024", "01/03/2024", kInconsistent, true},
  };
  load();
  show();
  // Both flags start as true so that a reset by the failed accept would show. The accept in
  // AcceptWithoutSelectedMovements, in contrast, gets far enough to take gBoBasRete from the check
  // box.
  dtm().gBoBasRete = true;
  dtm().gBlCambiarEstado = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opens a valid range with one movement first. The accept then has selected rows and an open
    // query to close, so the failure comes from the dates typed afterwards.
    query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    ASSERT_EQ(dtm().QryNmNcmov->RecordCount(), 1);
    form().EdFechaInicial->setText(QLatin1String(c.from));
    form().EdFechaFinal->setText(QLatin1String(c.to));
    // Puts the focus on a third edit, so that finding it on a date edit afterwards can be due to
    // the accept alone.
    form().EdConDoc->setFocus();
    EXPECT_EQ(accept(), c.message);
    EXPECT_EQ(QApplication::focusWidget(),
              c.initialFocused ? form().EdFechaInicial : form().EdFechaFinal);
    expectCleanedUp();
    EXPECT_TRUE(dtm().gBoBasRete);
    EXPECT_TRUE(dtm().gBlCambiarEstado);
  }
  EXPECT_TRUE(module->dialogs.questions.isEmpty());
}

TEST_F(FrmNmDalvoTest, AcceptWithoutSelectedMovements) {
  load();
  // The two accepts run with the box checked and then unchecked. gBoBasRete must follow it both
  // times, although each run ends with the same message.
  form().ChkBasRete->setChecked(true);
  dtm().gBlCambiarEstado = true;
  EXPECT_EQ(accept(), kNoRecords); // before any query
  expectCleanedUp(false);
  EXPECT_TRUE(dtm().gBoBasRete); // taken before the check
  EXPECT_TRUE(dtm().gBlCambiarEstado);

  // No movement lies in January 2030, so this query is open but empty. It must be refused just
  // like a query that was never opened, and the cleanup must now close it.
  query(QStringLiteral("01/01/2030"), QStringLiteral("31/01/2030"));
  ASSERT_TRUE(dtm().QryNmNcmov->Active());
  form().ChkBasRete->setChecked(false);
  EXPECT_EQ(accept(), kNoRecords);
  expectCleanedUp();
  EXPECT_FALSE(dtm().gBoBasRete);
  EXPECT_TRUE(module->dialogs.questions.isEmpty());
}

// Clicked, the error reaches the user in an error box.
TEST_F(FrmNmDalvoTest, ClickShowsTheErrorInAMessageBox) {
  load();
  show();
  // A real click goes through Qt's event handling, where no test code catches the exception. The
  // form's application has to turn it into a box, which the scripted dialogs record among the
  // questions.
  QTest::mouseClick(form().BitBtnAcepta, Qt::LeftButton);
  const vcl::ScriptedDialogs& dialogs = module->dialogs;
  ASSERT_EQ(dialogs.questions, QStringList{kNoRecords});
  EXPECT_EQ(dialogs.questionTypes.at(0), vcl::MsgDlgType::Error);
  EXPECT_EQ(dialogs.questionButtons.at(0), vcl::MsgDlgButtons::Ok);
}

// The state question answered either way, then the file dialog cancelled: nothing is generated.
TEST_F(FrmNmDalvoTest, CancelledFileDialogGeneratesNothing) {
  const struct {
    vcl::ModalResult answer;
    bool cambiarEstado;
  } cases[] = {{vcl::ModalResult::No, false}, {vcl::ModalResult::Yes, true}};
  QTemporaryDir dir;
  // The current directory belongs to the whole process and is put back below, before the temporary
  // directory is removed.
  const QString saved = QDir::currentPath();
  QDir::setCurrent(dir.path()); // where the relative initial name would land
  load();
  vcl::ScriptedDialogs& dialogs = module->dialogs;
  for (const auto& c : cases) {
    // Starts each case with an empty record and no path to save to, which makes the file dialog
    // count as cancelled.
    dialogs = vcl::ScriptedDialogs();
    dialogs.confirmAnswer = c.answer;
    // Starts the flag at the opposite of the expected value, so that its final value must come
    // from the answer.
    dtm().gBlCambiarEstado = !c.cambiarEstado;
    query(QStringLiteral("10/03/2024"), QStringLiteral("10/03/2024")); // equal dates pass
    // Cancelling is a normal end, not an error, so no exception may come out.
    EXPECT_EQ(accept(), QString());
    ASSERT_EQ(dialogs.questions, QStringList{kQuestion});
    EXPECT_EQ(dialogs.questionTypes.at(0), vcl::MsgDlgType::Confirmation);
    EXPECT_EQ(dialogs.questionButtons.at(0), vcl::MsgDlgButtons::YesNo);
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const vcl::SaveDialogOptions& options = dialogs.saveRequests[0];
    EXPECT_EQ(options.defaultExt, QStringLiteral(".txt"));
    EXPECT_EQ(options.fileName, QStringLiteral("Interfaz.txt"));
    EXPECT_EQ(options.filter, QStringLiteral("Archivos de Texto (*.txt)|*.txt"));
    EXPECT_EQ(options.title, QStringLiteral("Ruta Plano Interfaz Contable"));
    EXPECT_TRUE(options.overwritePrompt);
    EXPECT_EQ(dtm().gBlCambiarEstado, c.cambiarEstado);
    // A cancelled run must not report that it finished either.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    expectCleanedUp();
  }
  QDir::setCurrent(saved);
  // Had the suggested name Interfaz.txt been written despite the cancel, it would be here, because
  // the current directory pointed to this one during the runs.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  // Both movements are still in 'P', even after the answer Yes: the answer sets the flag, but a
  // cancelled run does not apply it.
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'P'")).toInt64(), 2);
}

// The file dialog answered with the database itself under another name: the run stops before
// anything is built or marked, and the database stays as it was.
TEST_F(FrmNmDalvoTest, TheDatabaseChosenInTheFileDialogIsRefused) {
  QTemporaryDir dir;
  const QString linked = dir.filePath(QStringLiteral("Interfaz.txt"));
  // The link has an ordinary .txt name, so the name alone does not give the database away. symlink
  // returns 0 on success.
  ASSERT_EQ(
      ::symlink(QFile::encodeName(db.path()).constData(), QFile::encodeName(linked).constData()),
      0);
  QFile database(db.path());
  ASSERT_TRUE(database.open(QIODevice::ReadOnly));
  // Keeps the database's bytes from before the run; the comparison at the end would reveal even a
  // change that no query shows.
  const QByteArray before = database.readAll();
  database.close();
  load();
  // Yes asks for the movements to be marked, so the unchanged state at the end shows that the run
  // stopped before that step.
  module->dialogs.confirmAnswer = vcl::ModalResult::Yes;
  module->dialogs.savePath = linked;
  query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
  // The message names the path the user chose, which is the link and not the file behind it.
  EXPECT_EQ(accept(), QStringLiteral("Error al generar el plano: El destino %1 es una base de "
                                     "datos; el plano no puede reemplazarla")
                          .arg(linked));
  expectCleanedUp();
  ASSERT_TRUE(database.open(QIODevice::ReadOnly));
  EXPECT_EQ(database.readAll(), before);
  // The destination must remain a link; a run that replaced it with a new file would leave the
  // database intact but fail here.
  EXPECT_TRUE(QFileInfo(linked).isSymLink());
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'P'")).toInt64(), 2);
}

// While a run is on the stack, a second accept does not start: the button is disabled and a
// call that still arrives returns at once.
class ReentrantDialogs : public vcl::ScriptedDialogs {
public:
  std::function<void()> duringQuestion;
  vcl::ModalResult MessageDlg(const QString& text, vcl::MsgDlgType type,
                              vcl::MsgDlgButtons buttons) override {
    // The base class records the question and picks the answer before the callback runs, so the
    // outer run's question is already on record when the second accept is tried.
    const vcl::ModalResult answer = ScriptedDialogs::MessageDlg(text, type, buttons);
    // The callback is taken out of the member before it is called. A second accept that did reach
    // the question would then not call it again and recurse without end.
    if (duringQuestion)
      std::exchange(duringQuestion, nullptr)();
    return answer;
  }
};

TEST_F(FrmNmDalvoTest, SecondAcceptDuringARunDoesNotStart) {
  load();
  show();
  ReentrantDialogs dialogs;
  // Replaces the provider that the loaded module works with. It is put back before this local
  // object is destroyed.
  vcl::SetDialogProvider(&dialogs);
  // The starting values are the ones the final checks reject, so the test also fails if the
  // callback never runs.
  bool enabledDuringRun = true;
  TFrmInfoP50* window = nullptr;
  dialogs.duringQuestion = [&] {
    enabledDuringRun = form().BitBtnAcepta->isEnabled();
    window = FrmInfoP50;
    // Tries both ways in: the click must be stopped by the disabled button, while the direct call
    // bypasses the button and must be stopped by the handler itself.
    QTest::mouseClick(form().BitBtnAcepta, Qt::LeftButton);
    form().BitBtnAceptaClick(form().BitBtnAcepta);
    // The same window and a query that is still open show that the refused call did not run the
    // cleanup that belongs to the outer accept.
    EXPECT_EQ(FrmInfoP50, window);
    EXPECT_TRUE(dtm().QryNmNcmov->Active());
  };
  query(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
  QTest::mouseClick(form().BitBtnAcepta, Qt::LeftButton);
  vcl::SetDialogProvider(&module->dialogs);
  EXPECT_FALSE(enabledDuringRun);
  EXPECT_NE(window, nullptr);
  // One question and one file dialog for three attempts: the outer run carried on to its file
  // dialog, and the other two got no further than their start.
  EXPECT_EQ(dialogs.questions, QStringList{kQuestion});
  EXPECT_EQ(dialogs.saveRequests.size(), 1u);
  expectCleanedUp();
}

TEST_F(FrmNmDalvoTest, CompanyChangeOpensTheCompanyParameters) {
  // The values differ between the companies, 71 against 72, so the code read later tells whose row
  // is loaded. NM_PADEF has no row for company 1, which must not keep its dataset from opening.
  db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_rete) VALUES (1, 71)"));
  db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_rete) VALUES (2, 72)"));
  db.exec(QStringLiteral("INSERT INTO NM_PADEF (COD_EMPR, COD_RTBO) VALUES (2, 74)"));
  for (int code : {5, 6})
    db.exec(QStringLiteral("INSERT INTO NM_BEPRO (COD_EMPR, IND_PROV, COD_PROV, NOM_PROV) "
                           "VALUES (1, 'P', :C, 'ENTIDAD')"),
            {Variant::int16(code)});
  load();
  SClientDataSet* parameters[] = {dtm().QryNmParco, dtm().QryNmBepro, dtm().QryNmPadef};
  for (SClientDataSet* q : parameters)
    EXPECT_TRUE(q->Active()) << q->Name().toStdString();
  EXPECT_EQ(dtm().QryNmParco->FieldByName(QStringLiteral("cod_rete")).AsInteger(), 71);
  EXPECT_EQ(dtm().QryNmBepro->RecordCount(), 2);

  // The same company again: no request, back on the first rows.
  module->requests.reset();
  // Moves off the first row, so that a return to it can be seen.
  dtm().QryNmBepro->Next();
  ASSERT_EQ(dtm().QryNmBepro->RecNo(), 2);
  ASSERT_TRUE(form().cmbEmpresa->SetCodigo(1));
  for (const char* provider : {"DtsPNmParco", "DtsPNmBepro", "DtsPNmPadef"})
    EXPECT_EQ(module->requests.count(QLatin1String(provider)), 0) << provider;
  // The total covers the other providers as well: choosing the current company again must not
  // reach the server at all.
  EXPECT_EQ(module->requests.total(), 0);
  EXPECT_EQ(dtm().QryNmBepro->RecNo(), 1);
  for (SClientDataSet* q : parameters)
    EXPECT_TRUE(q->Active()) << q->Name().toStdString();

  // Another company: one request each.
  ASSERT_TRUE(form().cmbEmpresa->SetCodigo(2));
  for (const char* provider : {"DtsPNmParco", "DtsPNmBepro", "DtsPNmPadef"})
    EXPECT_EQ(module->requests.count(QLatin1String(provider)), 1) << provider;
  EXPECT_EQ(dtm().QryNmParco->FieldByName(QStringLiteral("cod_rete")).AsInteger(), 72);
  // Company 2 has no entities, so the two of company 1 must be gone rather than left over from the
  // previous choice.
  EXPECT_TRUE(dtm().QryNmBepro->IsEmpty());
  EXPECT_EQ(dtm().QryNmPadef->FieldByName(QStringLiteral("COD_RTBO")).AsInteger(), 74);
}

} // namespace

#include "UNmDalvoTest.moc"
