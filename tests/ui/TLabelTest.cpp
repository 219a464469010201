// vcl::TLabel stands in for a plain-text QLabel wherever a text changes often: what it shows,
// and what a screen reader reads, must be what the QLabel would give.
#include "platform/vcl/TLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

namespace {

// A QLabel and a TLabel of the same size, font, colours and alignment, side by side.
struct Pair {
  // Members are destroyed in reverse order, so both children leave the parent before it goes. Were
  // parent declared last, its destructor would delete two children that were never allocated with
  // new.
  QWidget parent;
  QLabel label{&parent};
  vcl::TLabel ours{&parent};

  Pair(const QRect& place, Qt::Alignment alignment, bool bold, const QColor& ink) {
    // QLabel guesses the format by default and would show the tagged c in one of the cases in
    // bold, so the reference has to be told to take tags literally.
    label.setTextFormat(Qt::PlainText);
    for (QWidget* w : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&ours)}) {
      w->setGeometry(place);
      QFont font = w->font();
      font.setBold(bold);
      w->setFont(font);
      QPalette palette = w->palette();
      palette.setColor(QPalette::WindowText, ink);
      w->setPalette(palette);
    }
    label.setAlignment(alignment);
    ours.setAlignment(alignment);
  }
  void setText(const QString& text) {
    label.setText(text);
    ours.setText(text);
  }
};

TEST(TLabel, PaintsItsTextAsAPlainTextQLabelDoes) {
  struct Case {
    const char* text;
    Qt::Alignment alignment;
    bool bold, enabled;
  } cases[] = {
      {"Registro No: 12 / 473040", Qt::AlignLeft | Qt::AlignTop, false, true},
      {"12 de 473040", Qt::AlignRight | Qt::AlignTop, true, true},
      {"0m:0s:15ms", Qt::AlignHCenter | Qt::AlignVCenter, false, true},
      {"a\tb & <b>c</b>", Qt::AlignLeft | Qt::AlignTop, false, true}, // tab, markup, ampersand
      {"Ñandú, más largo que la etiqueta que lo muestra entera", Qt::AlignLeft | Qt::AlignTop,
       false, true},
      {"apagada", Qt::AlignLeft | Qt::AlignTop, false, false},
      {"", Qt::AlignLeft | Qt::AlignTop, false, true},
  };
  for (const Case& c : cases) {
    Pair pair(QRect(3, 2, 137, 13), c.alignment, c.bold, QColor(0, 0, 128));
    // A first text makes each case a change of text, so the empty case also proves that the old
    // one is gone.
    pair.setText(QStringLiteral("antes"));
    pair.setText(QString::fromUtf8(c.text));
    // Both labels inherit the disabled state from the parent, so one call covers both.
    pair.parent.setEnabled(c.enabled);
    EXPECT_EQ(pair.ours.text(), pair.label.text()) << c.text;
    EXPECT_EQ(pair.ours.alignment(), pair.label.alignment()) << c.text;
    // grab() renders a widget without showing it, and the two images must agree pixel for pixel.
    EXPECT_EQ(pair.ours.grab().toImage(), pair.label.grab().toImage()) << c.text;
  }
}

TEST(TLabel, EveryChangeIsPaintedAndTheSameTextIsNot) {
  QWidget parent;
  parent.resize(120, 20);
  vcl::TLabel label(&parent);
  label.resize(100, 13);
  parent.show();
  // Uses up the paints that come with showing the window, before the filter starts to record.
  QCoreApplication::processEvents();
  struct Paints : QObject {
    std::vector<QString> seen;
    // Runs before the label handles its paint and notes the text about to be drawn; returning
    // false lets the paint go on.
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint)
        seen.push_back(static_cast<vcl::TLabel*>(o)->text());
      return false;
    }
  } paints;
  label.installEventFilter(&paints);
  const auto step = [&](const char* text) {
    label.setText(QString::fromUtf8(text));
    QCoreApplication::processEvents();
  };

  step("uno");
  step("uno");
  label.setText(QStringLiteral("dos")); // changes between two paints share the second
  step("tres");
  // A change made while hidden is shown with the label, and the next one is painted too.
  parent.hide();
  step("cuatro");
  parent.show();
  QCoreApplication::processEvents();
  step("cinco");
  label.clear();
  QCoreApplication::processEvents();
  // Six setText calls and one clear leave five entries: the second "uno" changes nothing, and
  // "dos" is replaced by "tres" before the queue is pumped.
  EXPECT_EQ(paints.seen, (std::vector<QString>{"uno", "tres", "cuatro", "cinco", ""}));
}

TEST(TLabel, AScreenReaderReadsItAsTheQLabelAndHearsOfEveryChange) {
  Pair pair(QRect(0, 0, 100, 13), Qt::AlignLeft | Qt::AlignTop, false, Qt::black);
  pair.setText(QStringLiteral("5 de 9"));
  QAccessibleInterface* label = QAccessible::queryAccessibleInterface(&pair.label);
  QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(&pair.ours);
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->role(), label->role());
  EXPECT_EQ(ours->text(QAccessible::Name), QStringLiteral("5 de 9"));

  // A screen reader that listens hears of a change, and only of a change.
  static std::vector<std::pair<QObject*, QAccessible::Event>> heard;
  // The update handler is a plain function pointer, so its lambda can capture nothing and writes
  // to a static vector, emptied here in case the test is repeated in one process.
  heard.clear();
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  ASSERT_NE(platform, nullptr);
  platform->setActive(true);
  ASSERT_TRUE(QAccessible::isActive());
  const auto previous = QAccessible::installUpdateHandler(
      [](QAccessibleEvent* e) { heard.emplace_back(e->object(), e->type()); });
  pair.ours.setText(QStringLiteral("6 de 9"));
  pair.ours.setText(QStringLiteral("6 de 9"));
  // The handler and the active state are global to the process, so both are put back before the
  // assertions below, where a failing ASSERT would leave the test early.
  QAccessible::installUpdateHandler(previous);
  platform->setActive(false);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, &pair.ours);
  EXPECT_EQ(heard[0].second, QAccessible::NameChanged);
  EXPECT_EQ(ours->text(QAccessible::Name), QStringLiteral("6 de 9"));
}

} // namespace
