#include "ui/UNmDalvo.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>

#include "generation/DNmDalvo.h"
#include "host/forms/HostVariables.h"
#include "platform/vcl/Hint.h"

TFrmNmDalvo *FrmNmDalvo = nullptr;

namespace {

// The form's size, and the scroll box client's least size, that the positions are designed for.
constexpr int kFormWidth = 646;
constexpr int kFormHeight = 580;
constexpr int kClientWidth = 633;
constexpr int kClientHeight = 430;

// The 11-pixel face the fixed positions were drawn for: the form's own font, the group's labels
// and the grid's titles.
QFont arial11() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return font;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, int left, int top) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setFont(arial11());
  l->setStyleSheet(QStringLiteral("color: black"));
  l->move(left, top);
  l->adjustSize();
  return l;
}

template <typename W> W *place(W *w, const char *name, int left, int top, int width, int height) {
  w->setObjectName(QLatin1String(name));
  w->setGeometry(left, top, width, height);
  return w;
}

// The picker's glyph: a small calendar sheet; the button draws its disabled state from it.
QIcon calendarGlyph() {
  QPixmap sheet(16, 16);
  sheet.fill(Qt::transparent);
  QPainter p(&sheet);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 12);
  p.fillRect(2, 3, 12, 3, QColor(0, 0, 128));
  for (int y = 8; y <= 12; y += 2)
    for (int x = 3; x <= 12; x += 3)
      p.fillRect(x, y, 2, 1, Qt::black);
  p.end();
  return QIcon(sheet);
}

// Anchors a control left, top and right: it keeps its designed width and grows by what the form
// grows beyond its designed width.
class RightAnchor : public QObject {
public:
  RightAnchor(QWidget *control, QWidget *form)
      : QObject(control), control_(control), width_(control->width()) {
    form->installEventFilter(this);
  }

  bool eventFilter(QObject *form, QEvent *e) override {
    if (e->type() == QEvent::Resize) {
      const int growth = static_cast<QWidget *>(form)->width() - kFormWidth;
      control_->resize(width_ + std::max(0, growth), control_->height());
    }
    return false;
  }

private:
  QWidget *control_;
  int width_;
};

} // namespace

TFrmNmDalvo::TFrmNmDalvo(QWidget *parent) : TFrmFormaProcesos(parent) {
  setObjectName(QStringLiteral("FrmNmDalvo"));
  setWindowTitle(
      QStringLiteral("GESTIÓN Y ADMON DE REC. HUMANOS - Interfaz Contable Con ERP CORVANTIS"));
  resize(kFormWidth, kFormHeight);
  setFont(arial11());
  NotasTarvel.TituloForma = QStringLiteral("Interfaz Contable ERP Corvantis");
  DCOMCnction->ServerGUID = QStringLiteral("{60CB6375-2B18-4CC3-86C3-FDEB4AE371EA}");
  DCOMCnction->ServerName = QStringLiteral("QNmDalvo.QNmDalvoDmr");

  QryError = new SClientDataSet(QStringLiteral("QryError"), this);
  QryError->ProviderName = QStringLiteral("DtsPError");
  QryError->RemoteServer = DCOMCnction;
  QryError->Company = 0;
  QryError->SAuditFields = false;

  SaveDialog1.defaultExt = QStringLiteral(".txt");
  SaveDialog1.fileName = QStringLiteral("Interfaz.txt");
  SaveDialog1.filter = QStringLiteral("Archivos de Texto (*.txt)|*.txt");
  SaveDialog1.title = QStringLiteral("Ruta Plano Interfaz Contable");
  SaveDialog1.overwritePrompt = true;

  buildCriteria();
  buildGrid();
  placeButtonPanel();
  DtmNmDalvo->BindRemoteServer(DCOMCnction);
  FormCreate(this);
}

TFrmNmDalvo::~TFrmNmDalvo() {
  DsNmNcmov->SetDataSet(nullptr);
}

void TFrmNmDalvo::buildCriteria() {
  GroupBox1 =
      place(new QGroupBox(QStringLiteral("Generación plano interfaz contable"), ScBFrmClient),
            "GroupBox1", 8, 8, 617, 65);
  // The caption sits on the frame's top line, so the controls below it keep their places. A style
  // sheet hides the form's font from the group's controls: it names the font again.
  GroupBox1->setStyleSheet(QStringLiteral(
      "* { font-family: Arial; font-size: 11px; }"
      "QGroupBox { margin-top: 6px; border: 1px solid palette(mid); border-radius: 2px; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
  LblFechaInicial = label(GroupBox1, "LblFechaInicial", QStringLiteral("Fecha Inicial"), 8, 16);
  EdFechaInicial = place(new vcl::TEdit(GroupBox1), "EdFechaInicial", 8, 32, 65, 22);
  QsFecha1 = place(new TQsFecha(GroupBox1), "QsFecha1", 72, 32, 22, 23);
  QsFecha1->setIcon(calendarGlyph());
  LblFechaFinal = label(GroupBox1, "LblFechaFinal", QStringLiteral("Fecha Final"), 104, 16);
  EdFechaFinal = place(new vcl::TEdit(GroupBox1), "EdFechaFinal", 104, 32, 65, 22);
  QsFecha2 = place(new TQsFecha(GroupBox1), "QsFecha2", 168, 32, 22, 23);
  QsFecha2->setIcon(calendarGlyph());
  LblTipDoc = label(GroupBox1, "LblTipDoc", QStringLiteral("Tipo Documento"), 200, 16);
  EdTipDoc = place(new vcl::TEdit(GroupBox1), "EdTipDoc", 200, 32, 49, 22);
  EdTipDoc->setMaxLength(4);
  EdConDoc = place(new vcl::TEdit(GroupBox1), "EdConDoc", 288, 32, 49, 22);
  EdConDoc->setMaxLength(4);
  Label2 = label(GroupBox1, "Label2", QStringLiteral("Concepto Doc."), 288, 16);
  ChkBasRete = place(new QCheckBox(QStringLiteral("Bases de retención"), GroupBox1), "ChkBasRete",
                     488, 16, 121, 17);
  ChkBasRete->setChecked(false);
  LblRegs = label(ScBFrmClient, "LblRegs", QStringLiteral("Nro Regs."), 8, 80);
  LblRegs->setMinimumWidth(300);

  for (QWidget *w : {static_cast<QWidget *>(LblFechaInicial),
                     static_cast<QWidget *>(EdFechaInicial), static_cast<QWidget *>(QsFecha1)})
    vcl::SetHint(w, QStringLiteral("|Fecha inicio movimiento contable"));
  for (QWidget *w : {static_cast<QWidget *>(LblFechaFinal), static_cast<QWidget *>(EdFechaFinal),
                     static_cast<QWidget *>(QsFecha2)})
    vcl::SetHint(w, QStringLiteral("|Fecha final movimiento contable"));
  vcl::SetHint(ChkBasRete, QStringLiteral("|Llevar valor  base concepto de retención"));

  QWidget::setTabOrder(EdFechaInicial, EdFechaFinal);
  QWidget::setTabOrder(EdFechaFinal, EdTipDoc);
  QWidget::setTabOrder(EdTipDoc, EdConDoc);
  QWidget::setTabOrder(EdConDoc, ChkBasRete);
}

void TFrmNmDalvo::buildGrid() {
  DsNmNcmov = new db::DataSetTableModel(this);
  DsNmNcmov->setObjectName(QStringLiteral("DsNmNcmov"));
  DsNmNcmov->SetDataSet(DtmNmDalvo->QryNmNcmov);
  DbgrNmDcmo = place(new QTableView(ScBFrmClient), "DbgrNmDcmo", 8, 96, 617, 282);
  DbgrNmDcmo->setModel(DsNmNcmov);
  QHeaderView *titles = DbgrNmDcmo->horizontalHeader();
  titles->setFont(arial11());
  QPalette black = titles->palette();
  black.setColor(QPalette::ButtonText, Qt::black);
  titles->setPalette(black);
  DbgrNmDcmo->verticalHeader()->setDefaultSectionSize(18);
  DbgrNmDcmo->setSelectionBehavior(QAbstractItemView::SelectRows);
  DbgrNmDcmo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  new RightAnchor(DbgrNmDcmo, this);
  // Columns as wide as their titles and values, measured again whenever the rows change.
  connect(DsNmNcmov, &QAbstractItemModel::modelReset, DbgrNmDcmo,
          &QTableView::resizeColumnsToContents);
}

void TFrmNmDalvo::placeButtonPanel() {
  PnlOkCancel->setGeometry(160, 384, 241, 41);
  BitBtnAcepta->setGeometry(24, 8, 75, 25);
  QSDBQbe1->setGeometry(128, 8, 83, 25);
  BitBtnCancela->setGeometry(96, 32, 75, 25);
  BitBtnAyuda->setGeometry(184, 32, 75, 25);
  // Cancel and help sit below the panel's edge, where the panel would cut them in half; this form
  // has no use for them, so they stay hidden.
  BitBtnCancela->hide();
  BitBtnAyuda->hide();
  QSDBQbe1->Tag = 1;
  QSDBQbe1->ExcludedFields = {
      QStringLiteral("ACT_ESTA"), QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
      QStringLiteral("COD_EMPR"), QStringLiteral("FEC_PROC"), QStringLiteral("SUB_CUE1"),
      QStringLiteral("SUB_CUE2"), QStringLiteral("SUB_CUE3"), QStringLiteral("SUB_CUE4"),
      QStringLiteral("SUB_CUE5"), QStringLiteral("COD_TREL"), QStringLiteral("POR_DIST"),
      QStringLiteral("OBS_ERVA"), QStringLiteral("EST_MOVI")};
  ScBFrmClient->setMinimumSize(kClientWidth, kClientHeight);
}

void TFrmNmDalvo::FormCreate(QObject *sender) {
  QSDBQbe1->SetDataset(DtmNmDalvo->QryNmNcmov);
  gStNombProg = QStringLiteral("QNmDalvo");
  TFrmFormaProcesos::FormCreate(sender);
}

void TFrmNmDalvo::cmbEmpresaChange(QObject *sender) {
  TFrmFormaProcesos::cmbEmpresaChange(sender);
}
