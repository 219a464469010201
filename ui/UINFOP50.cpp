#include "ui/UINFOP50.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "host/contract/ModuleProtocol.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/TGauge.h"

TFrmInfoP50* FrmInfoP50 = nullptr;

namespace {

// The shortest pause between two repaints: one frame of the screen.
constexpr int kMsPorCuadro = 20;

const QColor kAzul(0, 0, 255);
const QColor kAzulMarino(0, 0, 128);

// The window's fonts are the classic bitmap faces; where they are missing, the closest
// faces of the same kind take their place.
QFont Fuente(const QStringList& pFamilias, QFont::StyleHint pTipo, int pPixeles) {
  QFont fuente;
  fuente.setFamilies(pFamilias);
  fuente.setStyleHint(pTipo);
  fuente.setPixelSize(pPixeles);
  return fuente;
}

QFont FuenteDeLaVentana() {
  return Fuente({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                 QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                 QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Nimbus Sans")},
                QFont::SansSerif, 11);
}

QFont FuenteDeLaBarra() {
  return Fuente({QStringLiteral("MS Serif"), QStringLiteral("Liberation Serif"),
                 QStringLiteral("Times New Roman"), QStringLiteral("Nimbus Roman"),
                 QStringLiteral("Times")},
                QFont::Serif, 8);
}

// A panel stacked under the previous one, as wide as its parent.
QFrame* CrearPanel(QWidget* pPadre, const char* pNombre, int pAlto) {
  auto* panel = new QFrame(pPadre);
  panel->setObjectName(QLatin1String(pNombre));
  panel->setFrameShape(QFrame::NoFrame);
  panel->resize(0, pAlto);
  return panel;
}

QLabel* CrearEtiqueta(QWidget* pPadre, const char* pNombre, const QString& pTexto) {
  auto* etiqueta = new QLabel(pTexto, pPadre);
  etiqueta->setObjectName(QLatin1String(pNombre));
  // Plain text spares the rich-text test on every change.
  etiqueta->setTextFormat(Qt::PlainText);
  etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return etiqueta;
}

// A label that takes the size of its text.
QLabel* CrearEtiqueta(QWidget* pPadre, const char* pNombre, const QString& pTexto, int pIzquierda,
                      int pArriba) {
  QLabel* etiqueta = CrearEtiqueta(pPadre, pNombre, pTexto);
  etiqueta->move(pIzquierda, pArriba);
  etiqueta->adjustSize();
  return etiqueta;
}

// A label of fixed size, whatever its text; a fixed size also keeps a change of text from
// asking its parent for a new layout.
QLabel* CrearEtiqueta(QWidget* pPadre, const char* pNombre, const QRect& pLugar) {
  QLabel* etiqueta = CrearEtiqueta(pPadre, pNombre, QString());
  etiqueta->move(pLugar.topLeft());
  etiqueta->setFixedSize(pLugar.size());
  return etiqueta;
}

// A label of fixed size for a text that changes with every item.
vcl::TLabel* CrearEtiquetaDeAvance(QWidget* pPadre, const char* pNombre, const QRect& pLugar) {
  auto* etiqueta = new vcl::TLabel(pPadre);
  etiqueta->setObjectName(QLatin1String(pNombre));
  etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  etiqueta->move(pLugar.topLeft());
  etiqueta->setFixedSize(pLugar.size());
  return etiqueta;
}

QToolButton* CrearBoton(QWidget* pPadre, const char* pNombre, const QString& pTexto,
                        const QRect& pLugar, QStyle::StandardPixmap pImagen) {
  auto* boton = new QToolButton(pPadre);
  boton->setObjectName(QLatin1String(pNombre));
  boton->setText(pTexto);
  // The style's icon has its own disabled look, the second state of the image.
  boton->setIcon(pPadre->style()->standardIcon(pImagen));
  boton->setIconSize(QSize(16, 16));
  boton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  boton->setAutoRaise(true);
  boton->setGeometry(pLugar);
  return boton;
}

// Stacks the shown panels from the top of the client area, each as wide as it, the way
// panels aligned to the top edge sit.
void ApilarArriba(const QRect& pCliente, std::initializer_list<QWidget*> pPaneles) {
  int arriba = pCliente.top();
  for (QWidget* panel : pPaneles) {
    if (panel->isHidden())
      continue;
    panel->setGeometry(pCliente.left(), arriba, pCliente.width(), panel->height());
    arriba += panel->height();
  }
}

// The identification rounded to a whole number, half away from zero, without separators.
QString EnteroRedondeado(long double pValor) {
  const long double entero = std::roundl(pValor) + 0.0L; // adding zero turns -0 into 0
  const int largo = std::snprintf(nullptr, 0, "%.0Lf", entero);
  std::string cifras(largo, '\0');
  std::snprintf(cifras.data(), cifras.size() + 1, "%.0Lf", entero);
  return QString::fromStdString(cifras);
}

QString NombreDeEmpleado(long double pIdentificacion, const QString& pNombre) {
  return EnteroRedondeado(pIdentificacion) + QStringLiteral("   ") + pNombre;
}

// The texts that change with every item are built in one piece, in a buffer of their own.
// An int takes at most 11 characters.
char* EscribirEntero(char* pEn, int pValor) {
  return std::to_chars(pEn, pEn + 11, pValor).ptr;
}

template <std::size_t N> char* EscribirTexto(char* pEn, const char (&pTexto)[N]) {
  return std::copy_n(pTexto, N - 1, pEn);
}

// "5 de 120".
QString TextoDeCuenta(int pItem, int pTotal) {
  char texto[32];
  char* fin = EscribirTexto(EscribirEntero(texto, pItem), " de ");
  fin = EscribirEntero(fin, pTotal);
  return QString::fromLatin1(texto, fin - texto);
}

// "1m:2s:35ms".
QString TextoDeUltimoTiempo(const rtl::TimeParts& t) {
  char texto[48];
  char* fin = EscribirTexto(EscribirEntero(texto, t.minute), "m:");
  fin = EscribirTexto(EscribirEntero(fin, t.second), "s:");
  fin = EscribirTexto(EscribirEntero(fin, t.millisecond), "ms");
  return QString::fromLatin1(texto, fin - texto);
}

QString DosCifras(int pValor) {
  return QString::number(pValor).rightJustified(2, u'0');
}

} // namespace

TFrmInfoP50::TFrmInfoP50() {
  setObjectName(QLatin1String(contract::kProgressWindow));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Closing an information window must never end the application.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Información del Proceso"));
  setFont(FuenteDeLaVentana());
  setFixedSize(507, 181);
  CrearComponentes();
  if (const QScreen* pantalla = QGuiApplication::primaryScreen())
    move(pantalla->geometry().center() - rect().center());

  FPintadoPendiente.setSingleShot(true);
  connect(&FPintadoPendiente, &QTimer::timeout, this, &TFrmInfoP50::PintarAhora);
  FDesdeElUltimoPintado.start();
  FormCreate(this);
}

void TFrmInfoP50::CrearComponentes() {
  PSuperior = CrearPanel(this, "PSuperior", 89);
  GBTiempos = new QGroupBox(QStringLiteral(" Estadísticas "), this);
  GBTiempos->setObjectName(QStringLiteral("GBTiempos"));
  GBTiempos->resize(0, 60);
  PInferior = CrearPanel(this, "PInferior", 31);
  CrearDetalles();
  CrearTiempos();
  CrearBotones();
  AlinearPaneles();
}

void TFrmInfoP50::AlinearPaneles() {
  ApilarArriba(rect(), {PSuperior, GBTiempos, PInferior});
  // The caption takes the top of the group box; its frame a line on the other sides.
  ApilarArriba(GBTiempos->rect().adjusted(2, 15, -2, -2), {PSuperior1, PInferior1});
}

void TFrmInfoP50::CrearDetalles() {
  LNombreItemActual = CrearEtiquetaDeAvance(PSuperior, "LNombreItemActual", QRect(8, 8, 331, 13));
  LItemActual = CrearEtiquetaDeAvance(PSuperior, "LItemActual", QRect(352, 8, 137, 13));
  LItemActual->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QFont negrita = LItemActual->font();
  negrita.setBold(true);
  LItemActual->setFont(negrita);
  QPalette azulMarino = LItemActual->palette();
  azulMarino.setColor(QPalette::WindowText, kAzulMarino);
  LItemActual->setPalette(azulMarino);

  LMensaje = CrearEtiqueta(PSuperior, "LMensaje", QStringLiteral("Mensaje del Proceso:"), 8, 24);
  LMensajeDelProceso = CrearEtiqueta(PSuperior, "LMensajeDelProceso", QRect(120, 24, 377, 13));
  LUltimo = CrearEtiqueta(PSuperior, "LUltimo", QStringLiteral("Ultimo Error:"), 8, 40);
  LUltimoError = CrearEtiqueta(PSuperior, contract::kLastErrorLabel, QRect(72, 40, 417, 25));
  LUltimoError->setWordWrap(true);
  LErrores =
      CrearEtiqueta(PSuperior, "LErrores", QStringLiteral("Número de errores producidos:"), 8, 72);
  LNumeroDeErroresProducidos =
      CrearEtiqueta(PSuperior, "LNumeroDeErroresProducidos", QStringLiteral("0"), 160, 72);
}

void TFrmInfoP50::CrearTiempos() {
  PSuperior1 = CrearPanel(GBTiempos, "PSuperior1", 26);
  PInferior1 = CrearPanel(GBTiempos, "PInferior1", 17);

  LUltimoT =
      CrearEtiqueta(PSuperior1, "LUltimoT", QStringLiteral("Ultimo tiempo Registrado:"), 5, -1);
  LTmpTrn = CrearEtiqueta(PSuperior1, "LTmpTrn", QStringLiteral("Tiempo Transcurrido:"), 7, 12);
  LUltimoTiempo = CrearEtiquetaDeAvance(PSuperior1, "LUltimoTiempo", QRect(144, 0, 129, 13));
  LTiempoTranscurrido = CrearEtiqueta(PSuperior1, "LTiempoTranscurrido", QRect(144, 12, 137, 13));
  MostrarTiemposEnCero();

  GBarraDeAvance = new vcl::TGauge(PInferior1);
  GBarraDeAvance->setObjectName(QLatin1String(contract::kProgressGauge));
  GBarraDeAvance->setGeometry(4, 2, 493, 11);
  GBarraDeAvance->setForeColor(QColor(0, 255, 0));
  GBarraDeAvance->setMaxValue(0);
  GBarraDeAvance->setProgress(0);
  GBarraDeAvance->setFont(FuenteDeLaBarra());
}

void TFrmInfoP50::CrearBotones() {
  SBVerDetalles = CrearBoton(PInferior, "SBVerDetalles", QStringLiteral("&Ver Detalles"),
                             QRect(194, 5, 95, 25), QStyle::SP_FileDialogDetailedView);
  BDetenerProceso = CrearBoton(PInferior, contract::kStopButton, QStringLiteral("Detener Proceso"),
                               QRect(294, 5, 131, 25), QStyle::SP_BrowserStop);
  BSalir = CrearBoton(PInferior, contract::kCloseButton, QStringLiteral("&Salir"),
                      QRect(430, 5, 75, 25), QStyle::SP_DialogCloseButton);
  connect(SBVerDetalles, &QToolButton::clicked, this,
          [this] { SBVerDetallesClick(SBVerDetalles); });
  connect(BDetenerProceso, &QToolButton::clicked, this,
          [this] { BDetenerProcesoClick(BDetenerProceso); });
  connect(BSalir, &QToolButton::clicked, this, [this] { BSalirClick(BSalir); });
}

void TFrmInfoP50::MostrarTiemposEnCero() {
  LUltimoTiempo->setText(QStringLiteral("00m:00s:00ms"));
  LTiempoTranscurrido->setText(QStringLiteral("0h:00m:00s"));
  FUltimoTiempoMostrado = -1;
  FTiempoTranscurridoMostrado = -1;
}

void TFrmInfoP50::FormCreate(QObject*) {
  FVerDetalles = true;
}

void TFrmInfoP50::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
  NombreItemActual(QString());
  FItemsAProcesar = pCantidadDeRegistros;
  SetItemActual(0);
  if (pResetAll) {
    SetNumeroDeErroresProducidos(0);
    UltimoError(QString());
    MostrarTiemposEnCero();
    BSalir->setEnabled(false);
    BDetenerProceso->setEnabled(true);
    FHoraDeInicioTransAsignada = false;
    FContinuarProceso = true;
  }
  MensajeDelProceso(QString());
  GBarraDeAvance->setMaxValue(pCantidadDeRegistros);
  GBarraDeAvance->setProgress(0);
  FColorRojo = 0;
  FColorVerde = 255;
  GBarraDeAvance->setForeColor(QColor(0, 255, 0));
  // A run of no items takes no colour steps: its bar stays green until Finalizar.
  FPasosDeColor = pCantidadDeRegistros > 0 ? 255.0 / (pCantidadDeRegistros / 2.0) : 0.0;
  show();
  PintarAhora();
  vcl::ProcessMessages();
}

void TFrmInfoP50::MensajeDelProceso(const QString& Value) {
  if (!FContinuarProceso)
    return;
  LMensajeDelProceso->setText(Value);
  Refrescar();
}

void TFrmInfoP50::NombreItemActual(const QString& Value) {
  NombreItemActual(Value, FItemActual + 1);
}

void TFrmInfoP50::NombreItemActual(const QString& Value, int pInRegActu) {
  LNombreItemActual->setText(Value);
  SetItemActual(pInRegActu);
  const rtl::TDateTime ahora = rtl::now();
  if (!FHoraDeInicioTransAsignada) {
    FHoraDeInicioTrans = ahora;
    FHoraDeInicioTransAsignada = true;
  }
  FHoraDeInicioItem = ahora;
  Refrescar();
  vcl::ProcessMessages();
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString& pNombre) {
  NombreItemActual(NombreDeEmpleado(pIdentificacion, pNombre));
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                                 int pInRegActu) {
  NombreItemActual(NombreDeEmpleado(pIdentificacion, pNombre), pInRegActu);
}

void TFrmInfoP50::ItemActualTerminado() {
  const rtl::TDateTime ahora = rtl::now();
  ActualizarUltimoTiempo(ahora);
  ActualizarTiempoTranscurrido(ahora);
  GBarraDeAvance->setProgress(GBarraDeAvance->progress() + 1);
  PasoDeColor();
  Refrescar();
}

void TFrmInfoP50::EmpleadoActualTerminado() {
  ItemActualTerminado();
}

void TFrmInfoP50::EmpleadoActualTerminado(int pInRegActu) {
  const rtl::TDateTime ahora = rtl::now();
  ActualizarUltimoTiempo(ahora);
  ActualizarTiempoTranscurrido(ahora);
  GBarraDeAvance->setProgress(pInRegActu);
  PasoDeColor();
  Refrescar();
}

void TFrmInfoP50::UltimoError(const QString& Value) {
  if (Value.isEmpty()) {
    LUltimoError->clear();
  } else {
    LUltimoError->setText(LNombreItemActual->text() + QStringLiteral(": ") + Value);
    SetNumeroDeErroresProducidos(FNumeroDeErroresProducidos + 1);
  }
  PintarAhora();
}

void TFrmInfoP50::Finalizar() {
  ActualizarTiempoTranscurrido(rtl::now());
  MensajeDelProceso(QStringLiteral("PROCESO TERMINADO"));
  BSalir->setEnabled(true);
  BDetenerProceso->setEnabled(false);
  GBarraDeAvance->setForeColor(kAzul);
  PintarAhora();
}

void TFrmInfoP50::BDetenerProcesoClick(QObject*) {
  MensajeDelProceso(QStringLiteral("DETENIENDO EL PROCESO..."));
  FContinuarProceso = false;
  PintarAhora();
}

void TFrmInfoP50::BSalirClick(QObject*) {
  close();
}

void TFrmInfoP50::SBVerDetallesClick(QObject*) {
  FVerDetalles = !FVerDetalles;
  PSuperior->setVisible(FVerDetalles);
  PSuperior1->setVisible(FVerDetalles);
  const int signo = FVerDetalles ? 1 : -1;
  GBTiempos->resize(GBTiempos->width(), GBTiempos->height() + signo * PSuperior1->height());
  setFixedHeight(height() + signo * (PSuperior->height() + PSuperior1->height()));
  AlinearPaneles();
}

void TFrmInfoP50::SetItemActual(int Value) {
  FItemActual = Value;
  LItemActual->setText(TextoDeCuenta(Value, FItemsAProcesar));
}

void TFrmInfoP50::SetNumeroDeErroresProducidos(int Value) {
  FNumeroDeErroresProducidos = Value;
  LNumeroDeErroresProducidos->setText(QString::number(Value));
  LNumeroDeErroresProducidos->adjustSize();
}

// Short items keep showing the same time, so it is written only when it changes.
void TFrmInfoP50::ActualizarUltimoTiempo(rtl::TDateTime pAhora) {
  const rtl::TimeParts t = rtl::decodeTime(pAhora - FHoraDeInicioItem);
  const int mostrado = (t.minute * 60 + t.second) * 1000 + t.millisecond;
  if (mostrado == FUltimoTiempoMostrado)
    return;
  FUltimoTiempoMostrado = mostrado;
  LUltimoTiempo->setText(TextoDeUltimoTiempo(t));
}

// The run's time changes once a second, so it is written only then.
void TFrmInfoP50::ActualizarTiempoTranscurrido(rtl::TDateTime pAhora) {
  const rtl::TimeParts t = rtl::decodeTime(pAhora - FHoraDeInicioTrans);
  const QChar separador = rtl::formatSettings().timeSeparator;
  const qint64 segundos = (t.hour * 60 + t.minute) * 60 + t.second;
  const qint64 mostrado = segundos * 65536 + separador.unicode(); // the separator is shown too
  if (mostrado == FTiempoTranscurridoMostrado)
    return;
  FTiempoTranscurridoMostrado = mostrado;
  LTiempoTranscurrido->setText(QString::number(t.hour) + u'h' + separador + DosCifras(t.minute) +
                               u'm' + separador + DosCifras(t.second) + u's');
}

// The bar goes from green to yellow over the first half of the run and from yellow to red
// over the second.
void TFrmInfoP50::PasoDeColor() {
  const int maximo = GBarraDeAvance->maxValue();
  const double avance = maximo != 0 ? double(GBarraDeAvance->progress()) / maximo : 0.0;
  if (avance > 0.5)
    FColorVerde = std::max(FColorVerde - FPasosDeColor, 0.0);
  else
    FColorRojo = std::min(FColorRojo + FPasosDeColor, 255.0);
  GBarraDeAvance->setForeColor(QColor(int(FColorRojo), int(FColorVerde), 0));
}

// Paints now when the last paint is a frame old; otherwise the paint is left to the end of
// the frame.
void TFrmInfoP50::Refrescar() {
  if (FDesdeElUltimoPintado.elapsed() >= kMsPorCuadro)
    PintarAhora();
}

// Paints what changed since the last paint, before returning.
void TFrmInfoP50::PintarAhora() {
  FPintadoPendiente.stop();
  FDesdeElUltimoPintado.restart();
  FPintando = true;
  QEvent peticion(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(this, &peticion);
  FPintando = false;
}

// Qt asks for a paint after every change of a label; within a frame of the last paint the
// request waits for the end of the frame, and later changes join it.
bool TFrmInfoP50::event(QEvent* e) {
  if (e->type() == QEvent::UpdateRequest && !FPintando) {
    const qint64 faltan = kMsPorCuadro - FDesdeElUltimoPintado.elapsed();
    if (faltan > 0) {
      if (!FPintadoPendiente.isActive())
        FPintadoPendiente.start(int(faltan));
      return true;
    }
    FPintadoPendiente.stop();
    FDesdeElUltimoPintado.restart();
  }
  return QWidget::event(e);
}
