/*
 * Builds the common frame of the process forms and keeps the application's Tag equal to the
 * company chosen in it. The constructor creates, names and lays out the widgets; FormCreate has to
 * follow, since it fills the selector through DCOMCnction and picks the starting company. From
 * then on a change in the selector reaches the Tag through cmbEmpresaChange.
 */
#include "host/forms/TFrmFormaProcesos.h"

#include <QHBoxLayout>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "host/contract/ModuleProtocol.h"
#include "host/variables/HostVariables.h"
#include "platform/vcl/Application.h"

TFrmFormaProcesos::TFrmFormaProcesos(QWidget* parent)
    : QWidget(parent), DCOMCnction(new SDCOMConnection(this)),
      QryGeneral(new SClientDataSet(QStringLiteral("QryGeneral"), this)),
      LblTitulo(new QLabel(this)), cmbEmpresa(new TQsCmbCodigo(this)),
      ScBFrm(new QScrollArea(this)), ScBFrmClient(new QWidget),
      PnlOkCancel(new QFrame(ScBFrmClient)),
      BitBtnAcepta(new QPushButton(QStringLiteral("&Aceptar"), PnlOkCancel)),
      BitBtnCancela(new QPushButton(QStringLiteral("&Cancelar"), PnlOkCancel)),
      BitBtnAyuda(new QPushButton(QStringLiteral("A&yuda"), PnlOkCancel)),
      QSDBQbe1(new TQSDBQbe(PnlOkCancel)), StatusLine(new QLabel(this)) {
  DCOMCnction->setObjectName(QLatin1String(contract::kConnection));
  QryGeneral->ProviderName = QStringLiteral("DtsPGeneral");
  QryGeneral->RemoteServer = DCOMCnction;
  // Other code finds these widgets by object name: the export command looks up the company box and
  // the two buttons it clicks that way. A changed name still compiles and fails at run time.
  for (auto [w, name] : {std::pair<QWidget*, const char*>{cmbEmpresa, contract::kCompanyBox},
                         {ScBFrm, "ScBFrm"},
                         {PnlOkCancel, "PnlOkCancel"},
                         {BitBtnAcepta, contract::kAcceptButton},
                         {BitBtnCancela, "BitBtnCancela"},
                         {BitBtnAyuda, "BitBtnAyuda"},
                         {QSDBQbe1, contract::kQueryButton},
                         {StatusLine, "StatusLine"},
                         {LblTitulo, "LblTitulo"}})
    w->setObjectName(QLatin1String(name));

  QFont title = LblTitulo->font();
  title.setBold(true);
  title.setPointSize(title.pointSize() + 2);
  LblTitulo->setFont(title);
  auto* header = new QHBoxLayout;
  header->addWidget(LblTitulo, 1);
  header->addWidget(new QLabel(QStringLiteral("Empresa:"), this));
  header->addWidget(cmbEmpresa);
  cmbEmpresa->setMinimumWidth(220);
  // The lambda calls the virtual method, so a derived form's override gets the change.
  cmbEmpresa->OnChange = [this](QObject* sender) { cmbEmpresaChange(sender); };

  // ScBFrmClient was created without a parent; the scroll area takes ownership of it here.
  ScBFrm->setWidget(ScBFrmClient);
  ScBFrm->setWidgetResizable(true);
  ScBFrm->setFrameShape(QFrame::NoFrame);
  PnlOkCancel->setFrameShape(QFrame::StyledPanel);
  StatusLine->setFrameShape(QFrame::Panel);
  StatusLine->setFrameShadow(QFrame::Sunken);
  StatusLine->setMinimumHeight(20);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(4);
  layout->addLayout(header);
  layout->addWidget(ScBFrm, 1);
  layout->addWidget(StatusLine);
}

TFrmFormaProcesos::~TFrmFormaProcesos() = default;

void TFrmFormaProcesos::FormCreate(QObject*) {
  LblTitulo->setText(NotasTarvel.TituloForma);
  StatusLine->setToolTip(gStNombProg);
  cmbEmpresa->Load(*DCOMCnction);
  bool ok = false;
  const int company = gStParEmp.trimmed().toInt(&ok);
  // With " 7 " the code is 7 and findData gives its row; an empty, non-numeric or unlisted code
  // gives -1, which selects row 0 below, or no row when the list is empty.
  const int index = ok ? cmbEmpresa->findData(company) : -1;
  {
    const QSignalBlocker quiet(cmbEmpresa); // one change of company below, not two
    cmbEmpresa->setCurrentIndex(index >= 0 ? index : (cmbEmpresa->count() > 0 ? 0 : -1));
  }
  // The blocked signal did not reach the handler, so it is called by hand to set the Tag.
  cmbEmpresaChange(cmbEmpresa);
}

void TFrmFormaProcesos::cmbEmpresaChange(QObject*) {
  vcl::Application().SetTag(cmbEmpresa->Codigo());
}

void TFrmFormaProcesos::CambiarAltura(int alto) {
  resize(width(), alto);
}
void TFrmFormaProcesos::CambiarTamano(int ancho, int alto) {
  resize(ancho, alto);
}

// The status line shows the help text of the control under the pointer; the text goes on to
// the host window too, whose own status bar may show it.
bool TFrmFormaProcesos::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    StatusLine->setText(static_cast<QStatusTipEvent*>(e)->tip());
    // Qt stops passing a status tip up the parents once a widget accepts it.
    e->ignore();
    return true;
  }
  return QWidget::event(e);
}
