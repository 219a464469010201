/*
 * Drives the progress window through runs as a process would: Inicializar with a total, a call
 * that names an item, a call that ends it, then Finalizar, with labels, buttons and bar read in
 * between. The fixture puts its own clock behind the window, so the times on the labels come from
 * what a test adds to now, while the paint tests measure real time. Stop clicks go through the Qt
 * event queue or straight to the handler. The last tests exercise the gauge without the window.
 */
#include "ui/UINFOP50.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/TGauge.h"
#include "tests/support/LoadedModule.h"
#include "tests/support/QtTestSupport.h"

namespace {

// Runs the event loop for a span of real time, so that timers can fire and posted paints arrive;
// the fixture's clock plays no part. The sleep keeps the wait from spinning.
void PumpFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint)
      ++count;
    return false;
  }
};

class FrmInfoP50Test : public ::testing::Test {
protected:
  // The lambda reads now at each call, so a test moves time just by changing that member. Members
  // are built before this body runs, so the clock is in place only after w's constructor.
  FrmInfoP50Test() {
    rtl::setClock([this] { return now; });
  }
  // The clock and the format settings are global. The lambda holds this fixture's address, so it
  // has to be replaced before the fixture goes; the time format tests change the separator.
  ~FrmInfoP50Test() override {
    rtl::setClock({});
    rtl::formatSettings().timeSeparator = u':';
  }

  void Advance(int h, int m, int s, int ms) { now += rtl::encodeTime(h, m, s, ms); }
  QColor BarColor() const { return w.GBarraDeAvance->foreColor(); }

  rtl::TDateTime now = rtl::encodeDate(2024, 3, 15) + rtl::encodeTime(8, 0, 0, 0);
  TFrmInfoP50 w;
};

TEST_F(FrmInfoP50Test, WindowHasTheDesignedCaptionSizeAndFont) {
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Información del Proceso"));
  EXPECT_EQ(w.size(), QSize(507, 181));
  EXPECT_EQ(w.minimumSize(), w.maximumSize()); // not resizable
  EXPECT_TRUE(w.isWindow());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.font().families().value(0), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(w.font().pixelSize(), 11);
  EXPECT_EQ(w.GBTiempos->title(), QStringLiteral(" Estadísticas "));
  EXPECT_TRUE(w.LItemActual->font().bold());
  EXPECT_EQ(w.LItemActual->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_TRUE(w.LItemActual->alignment() & Qt::AlignRight);
  EXPECT_TRUE(w.LUltimoError->wordWrap());
}

TEST_F(FrmInfoP50Test, ComponentsSitWhereDesignedAndAreFoundByName) {
  w.Inicializar(1, true);
  struct Case {
    const char* name;
    QRect place;
  } cases[] = {
      {"PSuperior", {0, 0, 507, 89}},
      {"LNombreItemActual", {8, 8, 331, 13}},
      {"LItemActual", {352, 8, 137, 13}},
      {"LMensajeDelProceso", {120, 24, 377, 13}},
      {"LUltimoError", {72, 40, 417, 25}},
      {"GBTiempos", {0, 89, 507, 60}},
      {"PSuperior1", {2, 15, 503, 26}},
      {"LUltimoTiempo", {144, 0, 129, 13}},
      {"LTiempoTranscurrido", {144, 12, 137, 13}},
      {"PInferior1", {2, 41, 503, 17}},
      {"GBarraDeAvance", {4, 2, 493, 11}},
      {"PInferior", {0, 149, 507, 31}},
      {"SBVerDetalles", {194, 5, 95, 25}},
      {"BDetenerProceso", {294, 5, 131, 25}},
      {"BSalir", {430, 5, 75, 25}},
  };
  for (const Case& c : cases) {
    const auto* widget = w.findChild<QWidget*>(QLatin1String(c.name));
    ASSERT_NE(widget, nullptr) << c.name;
    // Places are relative to each widget's own parent. PSuperior, GBTiempos and PInferior stack:
    // the first ends at 89, and 89 + 60 = 149 is where the last begins.
    EXPECT_EQ(widget->geometry(), c.place) << c.name;
  }
  struct Fixed {
    QLabel* label;
    const char* text;
    QPoint at;
  } texts[] = {
      {w.LMensaje, "Mensaje del Proceso:", {8, 24}},
      {w.LUltimo, "Ultimo Error:", {8, 40}},
      {w.LErrores, "Número de errores producidos:", {8, 72}},
      {w.LUltimoT, "Ultimo tiempo Registrado:", {5, -1}},
      {w.LTmpTrn, "Tiempo Transcurrido:", {7, 12}},
  };
  for (const Fixed& f : texts) {
    EXPECT_EQ(f.label->text(), QString::fromUtf8(f.text));
    EXPECT_EQ(f.label->pos(), f.at) << f.text;
  }
  EXPECT_EQ(w.SBVerDetalles->text(), QStringLiteral("&Ver Detalles"));
  EXPECT_EQ(w.BDetenerProceso->text(), QStringLiteral("Detener Proceso"));
  EXPECT_EQ(w.BSalir->text(), QStringLiteral("&Salir"));
  EXPECT_EQ(w.findChild<vcl::TGauge*>(QStringLiteral("GBarraDeAvance")), w.GBarraDeAvance);
}

TEST_F(FrmInfoP50Test, NewWindowIgnoresMessagesUntilInitialised) {
  EXPECT_FALSE(w.ContinuarProceso());
  // Messages are taken only while ContinuarProceso() is true, which it is not before the first
  // Inicializar, so the label stays empty.
  w.MensajeDelProceso(QStringLiteral("antes"));
  EXPECT_EQ(w.LMensajeDelProceso->text(), QString());
}

TEST_F(FrmInfoP50Test, InicializarWithResetShowsAFreshRun) {
  // This first run leaves a name, an error, a message, a time and the finished state behind, so
  // the second Inicializar has something to clear in each of those places.
  w.Inicializar(2, true);
  w.NombreItemActual(QStringLiteral("uno"));
  w.UltimoError(QStringLiteral("falla"));
  w.MensajeDelProceso(QStringLiteral("trabajando"));
  Advance(0, 0, 3, 0);
  w.ItemActualTerminado();
  w.Finalizar();

  w.Inicializar(4, true);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.ContinuarProceso());
  EXPECT_EQ(w.LNombreItemActual->text(), QString());
  EXPECT_EQ(w.LItemActual->text(), QStringLiteral("0 de 4"));
  EXPECT_EQ(w.LMensajeDelProceso->text(), QString());
  EXPECT_EQ(w.LUltimoError->text(), QString());
  EXPECT_EQ(w.LNumeroDeErroresProducidos->text(), QStringLiteral("0"));
  // The reset text is padded to two digits; a measured time is not, and an item that took no time
  // shows 0m:0s:0ms.
  EXPECT_EQ(w.LUltimoTiempo->text(), QStringLiteral("00m:00s:00ms"));
  EXPECT_EQ(w.LTiempoTranscurrido->text(), QStringLiteral("0h:00m:00s"));
  EXPECT_TRUE(w.BDetenerProceso->isEnabled());
  EXPECT_FALSE(w.BSalir->isEnabled());
  EXPECT_EQ(w.GBarraDeAvance->maxValue(), 4);
  EXPECT_EQ(w.GBarraDeAvance->progress(), 0);
  EXPECT_EQ(BarColor(), QColor(0, 255, 0));
}

TEST_F(FrmInfoP50Test, InicializarWithoutResetKeepsStopErrorsTimesAndButtons) {
  w.Inicializar(3, true);
  w.NombreItemActual(QStringLiteral("uno"));
  w.UltimoError(QStringLiteral("falla"));
  Advance(0, 0, 2, 0);
  w.ItemActualTerminado();
  w.BDetenerProcesoClick(w.BDetenerProceso);

  // Without a reset the item count, bar range, progress and colour start over, while the stop, the
  // error, the last time and the message stay from the first run.
  w.Inicializar(5, false);
  EXPECT_FALSE(w.ContinuarProceso()); // a process testing the flag stops at once
  EXPECT_EQ(w.LItemActual->text(), QStringLiteral("0 de 5"));
  EXPECT_EQ(w.LNumeroDeErroresProducidos->text(), QStringLiteral("1"));
  EXPECT_EQ(w.LUltimoError->text(), QStringLiteral("uno: falla"));
  EXPECT_EQ(w.LUltimoTiempo->text(), QStringLiteral("0m:2s:0ms"));
  EXPECT_EQ(w.LMensajeDelProceso->text(), QStringLiteral("DETENIENDO EL PROCESO..."));
  EXPECT_TRUE(w.BDetenerProceso->isEnabled());
  EXPECT_FALSE(w.BSalir->isEnabled());
  EXPECT_EQ(w.GBarraDeAvance->maxValue(), 5);
  EXPECT_EQ(w.GBarraDeAvance->progress(), 0);
  EXPECT_EQ(BarColor(), QColor(0, 255, 0));
}

// Without a number a call counts one on from the last position, and with one it jumps there: 7 is
// followed by 8, and 2 by 3, 4 and 5. So the order of the table matters. The position may pass the
// total, as in 7 de 4.
TEST_F(FrmInfoP50Test, ItemsAreNamedAndCounted) {
  w.Inicializar(4, true);
  // Employee codes are shown as whole numbers: 987.6 becomes 988, 2.5 becomes 3, and -0.4 becomes
  // 0 with no minus sign. 1e20 is too big for a 64-bit integer and must still appear in full.
  struct Case {
    std::function<void()> call;
    const char* name;
    const char* count;
  } cases[] = {
      {[&] { w.NombreItemActual(QStringLiteral("Registro No: 1 / 4")); }, "Registro No: 1 / 4",
       "1 de 4"},
      {[&] { w.NombreItemActual(QStringLiteral("salto"), 7); }, "salto", "7 de 4"},
      {[&] { w.EmpleadoActual(987.6L, QStringLiteral("PEREZ")); }, "988   PEREZ", "8 de 4"},
      {[&] { w.EmpleadoActual(2.5L, QStringLiteral("RUIZ"), 2); }, "3   RUIZ", "2 de 4"},
      {[&] { w.EmpleadoActual(-0.4L, QStringLiteral("CERO")); }, "0   CERO", "3 de 4"},
      {[&] { w.EmpleadoActual(1234567890123.0L, QStringLiteral("GOMEZ")); },
       "1234567890123   GOMEZ", "4 de 4"},
      {[&] { w.EmpleadoActual(1e20L, QStringLiteral("LARGO")); }, "100000000000000000000   LARGO",
       "5 de 4"},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(w.LNombreItemActual->text(), QString::fromUtf8(c.name));
    EXPECT_EQ(w.LItemActual->text(), QString::fromUtf8(c.count)) << c.name;
  }
}

// A run's count of movements may pass what 16 bits hold.
TEST_F(FrmInfoP50Test, ATotalAbove65535IsCountedAndBarred) {
  // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464, in the label or in the bar.
  w.Inicializar(70000, true);
  w.NombreItemActual(QStringLiteral("Registro No: 1 / 70000"));
  EXPECT_EQ(w.LItemActual->text(), QStringLiteral("1 de 70000"));
  EXPECT_EQ(w.GBarraDeAvance->maxValue(), 70000);
}

TEST_F(FrmInfoP50Test, ErrorsShowTheItemAndAreCounted) {
  w.Inicializar(2, true);
  w.NombreItemActual(QStringLiteral("Registro No: 1 / 2"));
  w.UltimoError(QStringLiteral("primera"));
  w.UltimoError(QStringLiteral("segunda"));
  EXPECT_EQ(w.LUltimoError->text(), QStringLiteral("Registro No: 1 / 2: segunda"));
  EXPECT_EQ(w.LNumeroDeErroresProducidos->text(), QStringLiteral("2"));

  w.UltimoError(QString());
  EXPECT_EQ(w.LUltimoError->text(), QString());
  EXPECT_EQ(w.LNumeroDeErroresProducidos->text(), QStringLiteral("2"));
}

TEST_F(FrmInfoP50Test, MessagesShowOnlyWhileTheProcessMayGoOn) {
  w.Inicializar(2, true);
  w.MensajeDelProceso(QStringLiteral("Procesando plano contable."));
  EXPECT_EQ(w.LMensajeDelProceso->text(), QStringLiteral("Procesando plano contable."));
  w.Finalizar();
  EXPECT_EQ(w.LMensajeDelProceso->text(), QStringLiteral("PROCESO TERMINADO"));

  w.Inicializar(2, true);
  w.BDetenerProcesoClick(w.BDetenerProceso);
  w.MensajeDelProceso(QStringLiteral("otro"));
  // After a stop, Finalizar keeps the stopping message instead of writing PROCESO TERMINADO, but
  // it still swaps the buttons and turns the bar blue.
  w.Finalizar();
  EXPECT_EQ(w.LMensajeDelProceso->text(), QStringLiteral("DETENIENDO EL PROCESO..."));
  EXPECT_TRUE(w.BSalir->isEnabled());
  EXPECT_FALSE(w.BDetenerProceso->isEnabled());
  EXPECT_EQ(BarColor(), QColor(0, 0, 255));
}

struct ColourRun {
  const char* name;
  int items;
  std::vector<QColor> afterEachItem;
};

class ColourStepTest : public FrmInfoP50Test, public ::testing::WithParamInterface<ColourRun> {};

// Each item moves one channel by 255 / (total / 2): red rises up to the half, then green falls.
// With 4 items the step is 127.5; 127 is shown but the fraction is carried, so two steps give 255
// and not 254. With 3 the step is 170: item 2 is past 1.5, so green drops to 85 while red stays at
// 170, and item 3 would take green to -85, which is held at 0.
TEST_P(ColourStepTest, BarGoesFromGreenThroughYellowToRedAndBlueAtTheEnd) {
  const ColourRun& run = GetParam();
  w.Inicializar(run.items, true);
  EXPECT_EQ(BarColor(), QColor(0, 255, 0));
  for (const QColor& expected : run.afterEachItem) {
    w.NombreItemActual(QStringLiteral("item"));
    w.ItemActualTerminado();
    EXPECT_EQ(BarColor(), expected) << w.GBarraDeAvance->progress();
  }
  w.Finalizar();
  EXPECT_EQ(BarColor(), QColor(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ColourStepTest,
    ::testing::Values(
        ColourRun{"FourItems", 4, {{127, 255, 0}, {255, 255, 0}, {255, 127, 0}, {255, 0, 0}}},
        ColourRun{"ThreeItems", 3, {{170, 255, 0}, {170, 85, 0}, {170, 0, 0}}},
        // No items: nothing to divide by; the bar stays green and empty.
        ColourRun{"NoItems", 0, {{0, 255, 0}, {0, 255, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmInfoP50Test, EndingAnItemPastTheTotalLeavesTheBarFullAndStillStepsTheColour) {
  w.Inicializar(4, true);
  // The position 9 is held at the total, 4. Colour is not worked out from the position: each
  // ending moves it one step from where it stands, so red is still 0 here.
  w.EmpleadoActualTerminado(9);
  EXPECT_EQ(w.GBarraDeAvance->progress(), 4);
  EXPECT_EQ(w.GBarraDeAvance->percentDone(), 100);
  EXPECT_EQ(BarColor(), QColor(0, 127, 0)); // past one half: green falls by 127.5

  // Back at 1, in the first half, the next step raises red to 127 and does not give back the green
  // already lost.
  w.EmpleadoActualTerminado(1);
  EXPECT_EQ(w.GBarraDeAvance->progress(), 1);
  EXPECT_EQ(BarColor(), QColor(127, 127, 0));
  w.EmpleadoActualTerminado();
  EXPECT_EQ(w.GBarraDeAvance->progress(), 2);
}

TEST_F(FrmInfoP50Test, StopClickIsHandledBetweenItems) {
  const int total = 5;
  w.Inicializar(total, true);
  int done = 0;
  // The second item posts the click, the pump at the end of that pass delivers it, and the loop
  // condition then ends the run with done at 2.
  while (done < total && w.ContinuarProceso()) {
    w.NombreItemActual(QStringLiteral("Registro No: %1 / %2").arg(done + 1).arg(total));
    ++done;
    w.ItemActualTerminado();
    if (done == 2)
      PostClick(w.BDetenerProceso);
    EXPECT_TRUE(w.ContinuarProceso()) << "the click waits for the pump";
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(done, 2);
  EXPECT_EQ(w.LMensajeDelProceso->text(), QStringLiteral("DETENIENDO EL PROCESO..."));

  // The pump inside NombreItemActual hands a click over too.
  w.Inicializar(total, true);
  PostClick(w.BDetenerProceso);
  w.NombreItemActual(QStringLiteral("uno"));
  EXPECT_FALSE(w.ContinuarProceso());
}

TEST_F(FrmInfoP50Test, SalirAndTheFrameHideTheWindowWithoutStopping) {
  w.Inicializar(2, true);
  w.close(); // through the window frame, while running
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.ContinuarProceso());

  w.Inicializar(2, true);
  // BSalir is enabled only once the run ends, and click() does nothing on a disabled button, so
  // Finalizar has to come first.
  w.Finalizar();
  w.BSalir->click();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(FrmInfoP50Test, VerDetallesHidesAndShowsTheDetails) {
  w.Inicializar(2, true);
  w.SBVerDetalles->click();
  EXPECT_FALSE(w.PSuperior->isVisible());
  EXPECT_FALSE(w.PSuperior1->isVisible());
  // Hiding the two panels frees 89 and 26 pixels: the form goes from 181 to 66, GBTiempos from 60
  // to 34, and PInferior rises from 149 to 34.
  EXPECT_EQ(w.height(), 66);
  EXPECT_EQ(w.GBTiempos->height(), 34);
  EXPECT_EQ(w.GBTiempos->y(), 0);
  EXPECT_EQ(w.PInferior1->y(), 15);
  EXPECT_EQ(w.PInferior->y(), 34);

  w.SBVerDetalles->click();
  EXPECT_TRUE(w.PSuperior->isVisible());
  EXPECT_TRUE(w.PSuperior1->isVisible());
  EXPECT_EQ(w.size(), QSize(507, 181));
  EXPECT_EQ(w.GBTiempos->geometry(), QRect(0, 89, 507, 60));
  EXPECT_EQ(w.PInferior->y(), 149);
}

struct TimeCase {
  const char* name;
  rtl::TDateTime item; // how long the item took
  QChar separator;
  const char* lastItem;
  const char* elapsed;
};

class TimeFormatTest : public FrmInfoP50Test, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeFormatTest, TimesShowInTheirShapes) {
  const TimeCase& c = GetParam();
  // The separator reaches the run time only: with a dot it reads 10h.09m.08s, while the item time
  // keeps its colons as 9m:8s:7ms.
  rtl::formatSettings().timeSeparator = c.separator;
  w.Inicializar(2, true);
  Advance(1, 0, 0, 0); // the run starts with its first item, not at Inicializar
  w.NombreItemActual(QStringLiteral("uno"));
  // An item of 1:02:03 gives 2m:3s:0ms, without the hour, and 1h:02m:03s for the run, whose
  // minutes and seconds are padded to two digits.
  now += c.item;
  w.ItemActualTerminado();
  EXPECT_EQ(w.LUltimoTiempo->text(), QString::fromUtf8(c.lastItem));
  EXPECT_EQ(w.LTiempoTranscurrido->text(), QString::fromUtf8(c.elapsed));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TimeFormatTest,
    ::testing::Values(TimeCase{"Instant", 0, u':', "0m:0s:0ms", "0h:00m:00s"},
                      TimeCase{"SecondsAndMillis", rtl::encodeTime(0, 0, 2, 35), u':', "0m:2s:35ms",
                               "0h:00m:02s"},
                      TimeCase{"HoursAreNotShownForAnItem", rtl::encodeTime(1, 2, 3, 0), u':',
                               "2m:3s:0ms", "1h:02m:03s"},
                      TimeCase{"DaysAreNotShownForTheRun", 1 + rtl::encodeTime(1, 5, 0, 0), u':',
                               "5m:0s:0ms", "1h:05m:00s"},
                      TimeCase{"UsersTimeSeparator", rtl::encodeTime(10, 9, 8, 7), u'.',
                               "9m:8s:7ms", "10h.09m.08s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmInfoP50Test, RunTimeCountsFromTheFirstItemAcrossInicializarWithoutReset) {
  w.Inicializar(2, true);
  w.NombreItemActual(QStringLiteral("uno"));
  Advance(0, 0, 5, 0);
  w.ItemActualTerminado();
  w.Inicializar(2, false);
  Advance(0, 1, 0, 0);
  w.NombreItemActual(QStringLiteral("dos"));
  Advance(0, 0, 1, 0);
  w.ItemActualTerminado();
  EXPECT_EQ(w.LUltimoTiempo->text(), QStringLiteral("0m:1s:0ms"));
  // 5 s for the first item, 60 s between the two and 1 s for the second make 66 s: the pause
  // counts towards the run but not towards the item.
  EXPECT_EQ(w.LTiempoTranscurrido->text(), QStringLiteral("0h:01m:06s"));
  Advance(0, 0, 4, 0);
  w.Finalizar();
  EXPECT_EQ(w.LTiempoTranscurrido->text(), QStringLiteral("0h:01m:10s"));
}

TEST_F(FrmInfoP50Test, ChangesArePaintedAtOnceAtErrorsAndSoonOtherwise) {
  w.Inicializar(1000, true);
  // Lets the paints from showing the window pass before the counters are attached, so that the
  // error's single paint is not mixed with them.
  QCoreApplication::processEvents();
  PaintCounter error(w.LUltimoError);
  PaintCounter count(w.LItemActual);

  w.UltimoError(QStringLiteral("falla"));
  EXPECT_EQ(error.count, 1) << "an error is painted before UltimoError returns";

  const int before = count.count;
  w.NombreItemActual(QStringLiteral("uno"));
  PumpFor(60); // a few frames
  EXPECT_GT(count.count, before) << "a change left for the end of a frame is not lost";
}

TEST_F(FrmInfoP50Test, ManyShortItemsArePaintedAboutOnceAFrame) {
  const int total = 2000;
  w.Inicializar(total, true);
  PaintCounter count(w.LItemActual);
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= total; ++i) {
    w.NombreItemActual(QStringLiteral("item"));
    w.ItemActualTerminado();
    QCoreApplication::processEvents();
  }
  // The allowance is one paint per 20 ms and two spare: a loop of 400 ms may paint 22 times for
  // its 2000 items. It grows with the time taken, so a slower machine is allowed more.
  EXPECT_LE(count.count, clock.elapsed() / 20 + 2);
  EXPECT_EQ(w.LItemActual->text(), QStringLiteral("2000 de 2000"));
}

TEST(TGauge, KeepsProgressWithinItsRange) {
  vcl::TGauge gauge;
  struct Case {
    int max, progress, expectedProgress, expectedPercent;
  } cases[] = {{4, 2, 2, 50}, {3, 1, 1, 33}, {4, 9, 4, 100}, {4, -1, 0, 0}, {0, 5, 0, 0}};
  for (const Case& c : cases) {
    // The range has to be set first, because progress is held between 0 and the maximum of the
    // moment: 9 of 4 gives 4, and -1 gives 0. A maximum of 0 gives 0 percent.
    gauge.setMaxValue(c.max);
    gauge.setProgress(c.progress);
    EXPECT_EQ(gauge.progress(), c.expectedProgress) << c.max << " " << c.progress;
    EXPECT_EQ(gauge.percentDone(), c.expectedPercent) << c.max << " " << c.progress;
  }
  gauge.setMaxValue(10);
  gauge.setProgress(10);
  gauge.setMaxValue(5); // a smaller range pulls the progress in
  EXPECT_EQ(gauge.progress(), 5);
  EXPECT_EQ(gauge.minValue(), 0);
}

TEST(TGauge, PaintsTheDonePartInItsColourOnWhiteWithThePercentInTheMiddle) {
  vcl::TGauge gauge;
  gauge.resize(200, 11);
  gauge.setMaxValue(4);
  gauge.setProgress(1);
  gauge.setForeColor(QColor(255, 0, 0));
  const QImage face = gauge.grab().toImage();
  // One of 4 fills 50 of the 200 pixels, so 45 and 55 lie on either side of the edge.
  EXPECT_EQ(QColor(face.pixel(5, 5)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(face.pixel(45, 5)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(face.pixel(55, 5)), QColor(Qt::white));
  EXPECT_EQ(QColor(face.pixel(195, 5)), QColor(Qt::white));
  int inked = 0; // the text "25%" around the middle
  // Columns 85 to 114 lie past the filled 50, so a pixel there that is not white has to belong to
  // the text.
  for (int x = 85; x < 115; ++x)
    for (int y = 0; y < 11; ++y)
      inked += QColor(face.pixel(x, y)) != QColor(Qt::white);
  EXPECT_GT(inked, 0);
}

} // namespace
