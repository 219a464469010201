#pragma once
// The module's process form: the criteria of an interface run, the pending movements and the
// start of the generation.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>

#include "host/components/SClientDataSet.h"
#include "host/components/TQsFecha.h"
#include "host/forms/TFrmFormaProcesos.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/TEdit.h"

class TFrmNmDalvo : public TFrmFormaProcesos {
  Q_OBJECT
public:
  explicit TFrmNmDalvo(QWidget* parent = nullptr);
  ~TFrmNmDalvo() override;

  QTableView* DbgrNmDcmo;
  db::DataSetTableModel* DsNmNcmov;
  vcl::SaveDialogOptions SaveDialog1;
  QGroupBox* GroupBox1;
  QLabel* LblFechaInicial;
  vcl::TEdit* EdFechaInicial;
  TQsFecha* QsFecha1;
  QLabel* LblFechaFinal;
  vcl::TEdit* EdFechaFinal;
  TQsFecha* QsFecha2;
  QLabel* LblTipDoc;
  vcl::TEdit* EdTipDoc;
  vcl::TEdit* EdConDoc;
  QLabel* Label2;
  QLabel* LblRegs;
  QCheckBox* ChkBasRete;
  SClientDataSet* QryError;

  void FormCreate(QObject* sender) override;
  void cmbEmpresaChange(QObject* sender) override;

private:
  void buildCriteria();
  void buildGrid();
  void placeButtonPanel();
};

// The module's one process form, empty until the first load.
extern TFrmNmDalvo* FrmNmDalvo;
