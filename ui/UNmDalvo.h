#pragma once
// The module's process form: the criteria of an interface run, the pending movements and the
// start of the generation.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <functional>
#include <memory>

#include "host/components/SClientDataSet.h"
#include "host/components/TQsFecha.h"
#include "host/forms/TFrmFormaProcesos.h"
#include "host/variables/HostVariables.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/TEdit.h"
#include "util/FechasUtil.h"

class CriteriaLock;
class RunFormLink;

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
  QLabel* LblTotales; // under the grid: count and debit and credit totals of what it lists

  void FormCreate(QObject* sender) override;
  void cmbEmpresaChange(QObject* sender) override;
  void QsFecha1Click(QObject* sender);
  void QsFecha2Click(QObject* sender);
  void EdFechaInicialKeyPress(QObject* sender, QChar& key);
  void EdFechaFinalKeyPress(QObject* sender, QChar& key);
  void EdFechaInicialChange(QObject* sender);
  void EdFechaFinalChange(QObject* sender);
  void QSDBQbe1SetupParametros();
  // The whole generation run; its failures propagate with their messages, after the clean-up.
  void BitBtnAceptaClick(QObject* sender);

  // True while an accept is on the stack.
  bool RunGoing() const { return running_; }
  // Stops the run as the progress window's stop button does, keeps every movement unmarked, and
  // calls afterRun once the run has cleaned up; a request while one is pending does nothing.
  void StopRun(std::function<void()> afterRun);

  // The host's current user and program codes.
  QString CodiUsua() const { return gStCodiUsua; }
  QString getNomProg() const { return gStNombProg; }

private:
  void buildCriteria();
  void buildGrid();
  void placeButtonPanel();
  void connectHandlers();
  void holdCriteria();
  void beginRun();
  void generate();
  void endRun();

  // The whole days the date edits give: from the first day's midnight to the midnight that ends
  // the last day. Fails as the accept does, with the focus on the offending edit.
  struct Range {
    rtl::TDateTime inicio, fin;
    static Range of(rtl::TDateTime desde, rtl::TDateTime hasta) {
      return {InicioDelRango(desde), FinDelRango(hasta)};
    }
    bool operator==(const Range&) const = default;
  };
  Range checkedRange();
  void followRange();

  bool stopping() const { return static_cast<bool>(afterRun_); }

  bool running_ = false; // an accept is on the stack: the queue is pumped while it runs
  CriteriaLock* criteria_ = nullptr;
  std::unique_ptr<RunFormLink> runLink_; // what the data module sees of the form
  std::function<void()> afterRun_;
};

// The module's one process form, empty until the first load.
extern TFrmNmDalvo* FrmNmDalvo;
