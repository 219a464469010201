// Drives the progress window through many items the way the record builder does (name the
// item, end it, pump the queue) and reports what the window adds to each item beyond the pump.
// Usage: bench_progress [items]   (default 1000000; runs offscreen unless told otherwise)
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>
#include <cstdlib>

#include "platform/vcl/Application.h"
#include "ui/UINFOP50.h"

namespace {

class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  long count = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    count += e->type() == QEvent::Paint;
    return false;
  }
};

QString ItemName(int item, int total) {
  return QString::asprintf("Registro No: %d / %d", item, total);
}

// The loop without the window: the name is built and the queue pumped, nothing more.
qint64 BarePumpNs(int total, int pumpsPerItem) {
  QElapsedTimer clock;
  clock.start();
  qsizetype sink = 0;
  for (int i = 1; i <= total; ++i) {
    sink += ItemName(i, total).size();
    for (int p = 0; p < pumpsPerItem; ++p)
      vcl::ProcessMessages();
  }
  const qint64 ns = clock.nsecsElapsed();
  std::fprintf(stderr, "%s", sink == 0 ? " " : ""); // keeps the names from being optimised out
  return ns;
}

qint64 WindowRunNs(TFrmInfoP50& window, int total) {
  QElapsedTimer clock;
  clock.start();
  window.Inicializar(total, true);
  window.MensajeDelProceso(QStringLiteral("Procesando plano contable."));
  for (int i = 1; i <= total && window.ContinuarProceso(); ++i) {
    window.NombreItemActual(ItemName(i, total));
    window.ItemActualTerminado();
    vcl::ProcessMessages();
  }
  window.Finalizar();
  vcl::ProcessMessages();
  return clock.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int total = argc > 1 ? std::atoi(argv[1]) : 1000000;
  if (total <= 0) {
    std::fprintf(stderr, "usage: bench_progress [items > 0]\n");
    return 2;
  }

  TFrmInfoP50 window;
  FrmInfoP50 = &window;
  window.Inicializar(total, true); // the window is up for the bare loop too
  const qint64 bare = BarePumpNs(total, 1);
  // NombreItemActual pumps the queue itself, so the builder's run pumps twice an item.
  const qint64 bareTwice = BarePumpNs(total, 2);
  PaintCounter paints(window.LItemActual);
  const qint64 run = WindowRunNs(window, total);
  FrmInfoP50 = nullptr;

  const auto perItem = [total](qint64 ns) { return double(ns) / total; };
  std::printf("items                          %d\n", total);
  std::printf("bare loop, one pump an item    %.3f s, %.0f ns/item\n", bare / 1e9, perItem(bare));
  std::printf("bare loop, two pumps an item   %.3f s, %.0f ns/item\n", bareTwice / 1e9,
              perItem(bareTwice));
  std::printf("with the progress window       %.3f s, %.0f ns/item\n", run / 1e9, perItem(run));
  std::printf(
      "window beyond the loop's pump  %.0f ns/item, %.3f s in all (its own pump included)\n",
      perItem(run - bare), (run - bare) / 1e9);
  std::printf("window beyond both pumps       %.0f ns/item, %.3f s in all\n",
              perItem(run - bareTwice), (run - bareTwice) / 1e9);
  std::printf("repaints of the item count     %ld (%.1f a second)\n", paints.count,
              paints.count / (run / 1e9));
  std::printf("last texts                     \"%s\" / \"%s\"\n",
              qPrintable(window.LItemActual->text()),
              qPrintable(window.LTiempoTranscurrido->text()));
  return 0;
}
