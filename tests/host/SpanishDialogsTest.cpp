// The dialogs a clerk meets in the window, on the host's application: the state question, the
// save dialog with its overwrite question and the date picker's calendar speak Spanish, and the
// server's password is asked without showing it. Each is grabbed while it is open and saved as
// a picture in the build folder, to be looked at.
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "host/components/TQsFecha.h"
#include "host/tarvel/application/GuiApplication.h"
#include "host/tarvel/application/PasswordPrompt.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/QtDialogProvider.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/TestMain.h"

namespace {

void capture(QWidget* w, const char* name) {
  QDir().mkpath(QStringLiteral(CAPTURE_DIR));
  w->grab().save(QStringLiteral(CAPTURE_DIR "/%1.png").arg(QLatin1String(name)));
}

// Runs look on the next modal or popup window other than the one given, once it is shown.
void whenOpen(const QWidget* other, std::function<void(QWidget*)> look) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, other, look] {
    QWidget* w = QApplication::activePopupWidget();
    if (!w)
      w = QApplication::activeModalWidget();
    if (!w || w == other || !w->isVisible())
      return;
    timer->stop();
    timer->deleteLater();
    look(w);
  });
  timer->start(20);
}

QStringList buttonTexts(const QWidget* w) {
  QStringList out;
  for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->isVisible() && !b->text().isEmpty())
      out << b->text().remove(u'&');
  return out;
}

QStringList labelTexts(const QWidget* w) {
  QStringList out;
  for (const QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisible())
      out << l->text();
  return out;
}

class SpanishDialogs : public ::testing::Test {
protected:
  vcl::QtDialogProvider dialogs;
};

TEST_F(SpanishDialogs, TheStateQuestionAnswersSiOrNo) {
  QStringList buttons;
  whenOpen(nullptr, [&](QWidget* box) {
    buttons = buttonTexts(box);
    capture(box, "confirmacion");
    static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
  });
  const vcl::ModalResult answer = dialogs.MessageDlg(
      QStringLiteral("¿Desea actualizar el estado de los movimientos en QNMNCMOV?"),
      vcl::MsgDlgType::Confirmation, vcl::MsgDlgButtons::YesNo);
  EXPECT_EQ(answer, vcl::ModalResult::No);
  EXPECT_TRUE(buttons.contains(QStringLiteral("Sí"))) << buttons.join(u',').toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("No")));
}

TEST_F(SpanishDialogs, TheSaveDialogAndItsOverwriteQuestionAreInSpanish) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("Interfaz.txt"));
  QFile(existing).open(QIODevice::WriteOnly);
  QStringList saveButtons, overwriteButtons, overwriteText;
  whenOpen(nullptr, [&](QWidget* save) {
    saveButtons = buttonTexts(save);
    capture(save, "guardar");
    whenOpen(save, [&](QWidget* question) {
      overwriteButtons = buttonTexts(question);
      overwriteText = labelTexts(question);
      capture(question, "reemplazar");
      static_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
    });
    auto* file = static_cast<QFileDialog*>(save);
    file->setDirectory(dir.path());
    file->selectFile(existing);
    QMetaObject::invokeMethod(file, "accept"); // the name is taken: it asks before overwriting
  });
  vcl::SaveDialogOptions options;
  options.title = QStringLiteral("Ruta Plano Interfaz Contable");
  options.filter = QStringLiteral("Archivos de Texto (*.txt)|*.txt");
  options.defaultExt = QStringLiteral(".txt");
  options.fileName = QStringLiteral("Interfaz.txt");
  options.overwritePrompt = true;
  const std::optional<QString> chosen = dialogs.SaveFile(options);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("Interfaz.txt"));
  EXPECT_TRUE(saveButtons.contains(QStringLiteral("Guardar")))
      << saveButtons.join(u',').toStdString();
  EXPECT_TRUE(saveButtons.contains(QStringLiteral("Cancelar")));
  EXPECT_TRUE(overwriteButtons.contains(QStringLiteral("Sí")))
      << overwriteButtons.join(u',').toStdString();
  EXPECT_TRUE(overwriteText.join(u' ').contains(QStringLiteral("ya existe")))
      << overwriteText.join(u' ').toStdString();
}

TEST_F(SpanishDialogs, TheCalendarNamesMonthsAndDaysInSpanish) {
  TQsFecha picker;
  picker.Fecha = QStringLiteral("15/03/2024");
  picker.show();
  QString month, firstDay;
  whenOpen(nullptr, [&](QWidget* popup) {
    auto* calendar = popup->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    month = calendar->locale().standaloneMonthName(calendar->monthShown());
    firstDay = calendar->locale().dayName(calendar->firstDayOfWeek(), QLocale::ShortFormat);
    const QStringList shown = buttonTexts(calendar);
    EXPECT_TRUE(shown.join(u' ').contains(QStringLiteral("marzo"), Qt::CaseInsensitive))
        << shown.join(u',').toStdString();
    capture(popup, "calendario");
    static_cast<QDialog*>(popup)->reject();
  });
  picker.click();
  EXPECT_EQ(month, QStringLiteral("marzo"));
  EXPECT_TRUE(firstDay.startsWith(QStringLiteral("dom"))) << firstDay.toStdString(); // Colombia
}

// On the program's application the module's messages are Qt message boxes: the widget library
// installs its dialogs when the application starts, and a provider installed for a while (a
// batch run's) gives them back when it goes.
TEST(ProgramDialogs, AMessageIsAQtMessageBoxBeforeAndAfterAnswersWereScripted) {
  const QString text =
      QStringLiteral("Se genero correctamente el plano en la ruta: /tmp/plano.txt");
  const auto shown = [&text] {
    QString box;
    whenOpen(nullptr, [&box](QWidget* w) {
      if (auto* message = qobject_cast<QMessageBox*>(w)) {
        box = message->text();
        message->accept();
      }
    });
    vcl::ShowMessage(text);
    return box;
  };
  EXPECT_EQ(shown(), text);
  {
    vcl::ScriptedDialogs scripted;
    const vcl::DialogProviderScope answered(scripted);
    vcl::ShowMessage(text);
    EXPECT_EQ(scripted.messages, QStringList{text});
  }
  EXPECT_EQ(shown(), text);
}

// The window's own command asks the server's password in a dialog that shows no character of
// it; a cancelled dialog opens nothing.
TEST_F(SpanishDialogs, ThePasswordDialogHidesWhatIsTypedAndACancelOpensNothing) {
  qunsetenv("TARVEL_CLAVE");
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  QString shown;
  whenOpen(nullptr, [&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Secreta-42"));
    echo = edit->echoMode();
    shown = edit->displayText();
    capture(dialog, "clave");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(tarvel::serverPassword(QStringLiteral("nomina"), tarvel::askInDialog),
            QStringLiteral("Secreta-42"));
  EXPECT_EQ(echo, QLineEdit::Password);
  EXPECT_FALSE(shown.contains(QStringLiteral("Secreta"))) << shown.toStdString();

  whenOpen(nullptr, [](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
  EXPECT_THROW(tarvel::serverPassword(QStringLiteral("nomina"), tarvel::askInDialog),
               rtl::Exception);
}

} // namespace

// The host's own application, in Spanish, in place of the suite's plain one.
int main(int argc, char** argv) {
  return runTests(argc, argv, [] {
    return std::make_unique<tarvel::GuiApplication>(tarvel::GuiApplication::Mode::Batch);
  });
}
