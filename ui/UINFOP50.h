#pragma once
// The progress window of long item-by-item processes: current item and count, process
// message, last error, timings and a coloured bar, and a button that asks the process to stop.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "generation/RunForm.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/TLabel.h"

class QFrame;
class QGroupBox;
class QLabel;
class QToolButton;
namespace vcl {
class TGauge;
}

class TFrmInfoP50 : public QWidget, public RunProgress {
  Q_OBJECT

public:
  TFrmInfoP50();

  void Inicializar(int pCantidadDeRegistros, bool pResetAll) override;
  void MensajeDelProceso(const QString& Value) override;
  void NombreItemActual(const QString& Value) override;
  void NombreItemActual(const QString& Value, int pInRegActu);
  void EmpleadoActual(long double pIdentificacion, const QString& pNombre);
  void EmpleadoActual(long double pIdentificacion, const QString& pNombre, int pInRegActu);
  void ItemActualTerminado() override;
  void EmpleadoActualTerminado();
  void EmpleadoActualTerminado(int pInRegActu);
  void UltimoError(const QString& Value);
  void Finalizar() override;

  bool ContinuarProceso() const override { return FContinuarProceso; }
  void SetContinuarProceso(bool Value) { FContinuarProceso = Value; }

  void FormCreate(QObject* Sender);
  void BDetenerProcesoClick(QObject* Sender);
  void BSalirClick(QObject* Sender);
  void SBVerDetallesClick(QObject* Sender);

  QFrame* PSuperior;
  // The texts that change with every item are the cheaper vcl::TLabel.
  vcl::TLabel* LNombreItemActual;
  vcl::TLabel* LItemActual;
  QLabel* LMensaje;
  QLabel* LMensajeDelProceso;
  QLabel* LUltimo;
  QLabel* LUltimoError;
  QLabel* LErrores;
  QLabel* LNumeroDeErroresProducidos;
  QGroupBox* GBTiempos;
  QFrame* PSuperior1;
  QLabel* LUltimoT;
  QLabel* LTmpTrn;
  vcl::TLabel* LUltimoTiempo;
  QLabel* LTiempoTranscurrido;
  QFrame* PInferior1;
  vcl::TGauge* GBarraDeAvance;
  QFrame* PInferior;
  QToolButton* SBVerDetalles;
  QToolButton* BDetenerProceso;
  QToolButton* BSalir;

protected:
  bool event(QEvent* e) override;

private:
  void SetItemActual(int Value);
  void SetNumeroDeErroresProducidos(int Value);
  // Both take the moment of the call, so one reading of the clock serves both.
  void ActualizarUltimoTiempo(rtl::TDateTime pAhora);
  void ActualizarTiempoTranscurrido(rtl::TDateTime pAhora);
  void MostrarTiemposEnCero();
  void PasoDeColor();

  void CrearComponentes();
  void CrearDetalles();
  void CrearTiempos();
  void CrearBotones();
  void AlinearPaneles();
  void Refrescar();
  void PintarAhora();

  bool FContinuarProceso = false;
  int FItemActual = 0;
  int FItemsAProcesar = 0;
  bool FHoraDeInicioTransAsignada = false;
  rtl::TDateTime FHoraDeInicioTrans = 0;
  rtl::TDateTime FHoraDeInicioItem = 0;
  int FNumeroDeErroresProducidos = 0;
  bool FVerDetalles = false;
  double FColorRojo = 0;
  double FColorVerde = 0;
  double FPasosDeColor = 0;

  // What the time labels show, so an unchanged time is not written again; -1 while they
  // show their reset texts.
  int FUltimoTiempoMostrado = -1;
  qint64 FTiempoTranscurridoMostrado = -1;

  // Repaints are kept to one a frame: a run of many short items would otherwise spend
  // its time painting.
  QElapsedTimer FDesdeElUltimoPintado;
  QTimer FPintadoPendiente;
  bool FPintando = false;
};

// The progress window of the run in progress; empty outside a run.
extern TFrmInfoP50* FrmInfoP50;
