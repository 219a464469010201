#pragma once
// The host's base process form: the frame every module's process form derives from: company
// selector, scroll box for the module's controls, button panel, query-by-example button,
// remote connection, a free query and a status line with the controls' help texts.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include "host/components/SClientDataSet.h"
#include "host/components/SDCOMConnection.h"
#include "host/components/TQSDBQbe.h"
#include "host/components/TQsCmbCodigo.h"
#include "host/forms/HostFormsExport.h"

// The form's notes: the title the form shows above its controls.
struct TNotasTarvel {
  QString TituloForma;
};

class HOST_FORMS_EXPORT TFrmFormaProcesos : public QWidget {
  Q_OBJECT
public:
  explicit TFrmFormaProcesos(QWidget* parent = nullptr);
  ~TFrmFormaProcesos() override;

  // Connects, lists the companies and selects the host's company.
  virtual void FormCreate(QObject* sender);
  // The selector's company becomes the application's company code (its Tag).
  virtual void cmbEmpresaChange(QObject* sender);

  void CambiarAltura(int alto);
  void CambiarTamano(int ancho, int alto);

  SDCOMConnection* DCOMCnction;
  SClientDataSet* QryGeneral;
  TNotasTarvel NotasTarvel;
  QLabel* LblTitulo;
  TQsCmbCodigo* cmbEmpresa;
  QScrollArea* ScBFrm;
  QWidget* ScBFrmClient; // the scroll box's client area, parent of the module's controls
  QFrame* PnlOkCancel;
  QPushButton* BitBtnAcepta;
  QPushButton* BitBtnCancela;
  QPushButton* BitBtnAyuda;
  TQSDBQbe* QSDBQbe1;
  QLabel* StatusLine;

protected:
  bool event(QEvent* e) override;
};
