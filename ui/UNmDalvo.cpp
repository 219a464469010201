#include "ui/UNmDalvo.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <vector>

#include "generation/DNmDalvo.h"
#include "host/contract/ModuleProtocol.h"
#include "host/contract/ServerIdentity.h"
#include "host/variables/HostVariables.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/Hint.h"
#include "ui/CriteriaLock.h"
#include "ui/MovementTotals.h"
#include "ui/RunFormLink.h"
#include "ui/UINFOP50.h"
#include "util/AbrirConsulta.h"
#include "util/FechasUtil.h"

TFrmNmDalvo* FrmNmDalvo = nullptr;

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

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setFont(arial11());
  l->setStyleSheet(QStringLiteral("color: black"));
  l->move(left, top);
  l->adjustSize();
  return l;
}

template <typename W> W* place(W* w, const char* name, int left, int top, int width, int height) {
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
  RightAnchor(QWidget* control, QWidget* form)
      : QObject(control), control_(control), width_(control->width()) {
    form->installEventFilter(this);
  }

  bool eventFilter(QObject* form, QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      const int growth = static_cast<QWidget*>(form)->width() - kFormWidth;
      control_->resize(width_ + std::max(0, growth), control_->height());
    }
    return false;
  }

private:
  QWidget* control_;
  int width_;
};

// Gives the grid the height the form's client area has beyond what its controls need: the
// totals line and the button panel below it move down with its bottom edge.
class GridHeight : public QObject {
public:
  GridHeight(QWidget* grid, std::initializer_list<QWidget*> below, QWidget* client)
      : QObject(grid), grid_(grid), height_(grid->height()) {
    for (QWidget* w : below) {
      below_.push_back({w, w->y()});
      needed_ = std::max(needed_, w->y() + w->height() + kMargin);
    }
    client->installEventFilter(this);
  }

  bool eventFilter(QObject* client, QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      const int growth = std::max(0, static_cast<QWidget*>(client)->height() - needed_);
      grid_->resize(grid_->width(), height_ + growth);
      for (const auto& [w, top] : below_)
        w->move(w->x(), top + growth);
    }
    return false;
  }

private:
  static constexpr int kMargin = 8;
  QWidget* grid_;
  int height_;
  int needed_ = 0;
  std::vector<std::pair<QWidget*, int>> below_;
};

// The first dates of the form are written day first, whatever the user's format; a user format
// that would read them as other dates (month first, year first) gets them in its own order.
QString firstDateText(rtl::TDateTime date) {
  const QString dayFirst = rtl::formatDateTime(QStringLiteral("dd/mm/yyyy"), date);
  return rtl::tryParseDate(dayFirst) == date ? dayFirst : rtl::formatShortDate(date);
}

void takePickedDate(const TQsFecha& picker, vcl::TEdit& edit) {
  if (!picker.Fecha.isEmpty())
    edit.setText(picker.Fecha);
}

// A date being typed reaches the picker once it is long enough to be whole and reads as a date.
void showTypedDate(const vcl::TEdit& edit, TQsFecha& picker) {
  const QString text = edit.text().trimmed();
  if (text.size() < 8)
    return;
  if (const auto date = rtl::tryParseDate(text))
    picker.Fecha = rtl::formatShortDate(*date);
}

// Copy, backspace, paste, the user's date separator and the digits; any other character is not
// entered.
void filterDateKey(QChar& key) {
  const char16_t c = key.unicode();
  if (!(c == 3 || c == 8 || c == 22 || key == rtl::formatSettings().dateSeparator ||
        (c >= u'0' && c <= u'9')))
    key = QChar(0);
}

// The selector shows the company the application works with.
void showCompany(TQsCmbCodigo& selector, int company) {
  const QSignalBlocker quiet(selector);
  selector.setCurrentIndex(selector.findData(company));
}

// A progress window that has yet to start counting sets its stop flag again when it starts, just
// before it shows: a stop asked for before then is pressed once more as it shows.
class StopAgainWhenShown : public QObject {
public:
  explicit StopAgainWhenShown(TFrmInfoP50& window) : QObject(&window) {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject* window, QEvent* e) override {
    if (e->type() == QEvent::Show)
      static_cast<TFrmInfoP50*>(window)->BDetenerProcesoClick(window);
    return false;
  }
};

// The progress window's stop button, as the user presses it.
void pressStop(TFrmInfoP50& window) {
  window.BDetenerProcesoClick(&window);
  if (!window.isVisible())
    new StopAgainWhenShown(window);
}

// The movement query lists one company's movements: the one chosen. Rows listed for another
// company are closed away, so the grid, the file and the marking never mix two companies.
void followCompany(SClientDataSet& movements, int company) {
  db::TParam& param = movements.Params().ParamByName(QStringLiteral("CODEMPR"));
  if (!param.IsNull() && param.Value().toInt64() == company)
    return;
  movements.Close();
  param.SetAsSmallInt(company);
}

// How the user writes a date, in the order and with the separator of the user's short date
// format: "dd/mm/aaaa" for the usual one.
QString expectedDateForm() {
  const rtl::FormatSettings& settings = rtl::formatSettings();
  const QString format = settings.shortDateFormat.toLower();
  std::vector<std::pair<qsizetype, QString>> parts{{format.indexOf(u'd'), QStringLiteral("dd")},
                                                   {format.indexOf(u'm'), QStringLiteral("mm")},
                                                   {format.indexOf(u'y'), QStringLiteral("aaaa")}};
  std::sort(parts.begin(), parts.end());
  QStringList ordered;
  for (const auto& part : parts)
    ordered << part.second;
  return ordered.join(settings.dateSeparator);
}

rtl::TDateTime requiredDate(vcl::TEdit& edit, const QString& message) {
  const auto date = rtl::tryParseDate(edit.text());
  if (!date) {
    edit.setFocus();
    throw rtl::Exception(message + QStringLiteral(" Escríbala como %1.").arg(expectedDateForm()));
  }
  return *date;
}

} // namespace

TFrmNmDalvo::TFrmNmDalvo(QWidget* parent) : TFrmFormaProcesos(parent) {
  setObjectName(QStringLiteral("FrmNmDalvo"));
  setWindowTitle(
      QStringLiteral("GESTIÓN Y ADMON DE REC. HUMANOS - Interfaz Contable Con ERP CORVANTIS"));
  resize(kFormWidth, kFormHeight);
  setFont(arial11());
  NotasTarvel.TituloForma = QStringLiteral("Interfaz Contable ERP Corvantis");
  DCOMCnction->ServerGUID = QString::fromUtf16(contract::kServerGuid);
  DCOMCnction->ServerName = QString::fromUtf16(contract::kServerName);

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
  new GridHeight(DbgrNmDcmo, {LblTotales, PnlOkCancel}, ScBFrmClient);
  connectHandlers();
  holdCriteria();
  runLink_ = std::make_unique<RunFormLink>(*this);
  DtmNmDalvo->BindForm(runLink_.get());
  FormCreate(this);
}

TFrmNmDalvo::~TFrmNmDalvo() {
  DsNmNcmov->SetDataSet(nullptr);
  if (DtmNmDalvo)
    DtmNmDalvo->BindForm(nullptr);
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
  EdFechaInicial = place(new vcl::TEdit(GroupBox1), contract::kFromDateEdit, 8, 32, 65, 22);
  QsFecha1 = place(new TQsFecha(GroupBox1), "QsFecha1", 72, 32, 22, 23);
  QsFecha1->setIcon(calendarGlyph());
  LblFechaFinal = label(GroupBox1, "LblFechaFinal", QStringLiteral("Fecha Final"), 104, 16);
  EdFechaFinal = place(new vcl::TEdit(GroupBox1), contract::kToDateEdit, 104, 32, 65, 22);
  QsFecha2 = place(new TQsFecha(GroupBox1), "QsFecha2", 168, 32, 22, 23);
  QsFecha2->setIcon(calendarGlyph());
  LblTipDoc = label(GroupBox1, "LblTipDoc", QStringLiteral("Tipo Documento"), 200, 16);
  EdTipDoc = place(new vcl::TEdit(GroupBox1), contract::kDocumentTypeEdit, 200, 32, 49, 22);
  EdTipDoc->setMaxLength(4);
  EdConDoc = place(new vcl::TEdit(GroupBox1), contract::kDocumentConceptEdit, 288, 32, 49, 22);
  EdConDoc->setMaxLength(4);
  Label2 = label(GroupBox1, "Label2", QStringLiteral("Concepto Doc."), 288, 16);
  ChkBasRete = place(new QCheckBox(QStringLiteral("Bases de retención"), GroupBox1),
                     contract::kWithholdingBasesBox, 488, 16, 121, 17);
  ChkBasRete->setChecked(false);
  LblRegs = label(ScBFrmClient, contract::kCountLabel, QStringLiteral("Nro Regs."), 8, 80);
  LblRegs->setMinimumWidth(300);

  for (QWidget* w : {static_cast<QWidget*>(LblFechaInicial), static_cast<QWidget*>(EdFechaInicial),
                     static_cast<QWidget*>(QsFecha1)})
    vcl::SetHint(w, QStringLiteral("|Fecha inicio movimiento contable"));
  for (QWidget* w : {static_cast<QWidget*>(LblFechaFinal), static_cast<QWidget*>(EdFechaFinal),
                     static_cast<QWidget*>(QsFecha2)})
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
  // The grid gives the height of one status line to the totals below it.
  DbgrNmDcmo = place(new QTableView(ScBFrmClient), "DbgrNmDcmo", 8, 96, 617, 264);
  DbgrNmDcmo->setModel(DsNmNcmov);
  QHeaderView* titles = DbgrNmDcmo->horizontalHeader();
  titles->setFont(arial11());
  QPalette black = titles->palette();
  black.setColor(QPalette::ButtonText, Qt::black);
  titles->setPalette(black);
  DbgrNmDcmo->verticalHeader()->setDefaultSectionSize(18);
  DbgrNmDcmo->setSelectionBehavior(QAbstractItemView::SelectRows);
  DbgrNmDcmo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  new RightAnchor(DbgrNmDcmo, this);
  LblTotales = place(new MovementTotals(DsNmNcmov, ScBFrmClient), "LblTotales", 8, 362, 617, 16);
  LblTotales->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  new RightAnchor(LblTotales, this);
  // Columns as wide as their titles and values, measured again whenever the rows change: over
  // the rows in view and a hundred in all, since a month's list has hundreds of thousands.
  titles->setResizeContentsPrecision(100);
  connect(DsNmNcmov, &QAbstractItemModel::modelReset, DbgrNmDcmo,
          &QTableView::resizeColumnsToContents);
  DbgrNmDcmo->resizeColumnsToContents(); // the titles read whole before the first query too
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

void TFrmNmDalvo::connectHandlers() {
  EdFechaInicial->OnKeyPress = [this](QObject* sender, QChar& key) {
    EdFechaInicialKeyPress(sender, key);
  };
  EdFechaFinal->OnKeyPress = [this](QObject* sender, QChar& key) {
    EdFechaFinalKeyPress(sender, key);
  };
  EdFechaInicial->OnChange = [this](QObject* sender) { EdFechaInicialChange(sender); };
  EdFechaFinal->OnChange = [this](QObject* sender) { EdFechaFinalChange(sender); };
  QsFecha1->OnClick = [this](QObject* sender) { QsFecha1Click(sender); };
  QsFecha2->OnClick = [this](QObject* sender) { QsFecha2Click(sender); };
  QSDBQbe1->OnSetupParametros = [this] { QSDBQbe1SetupParametros(); };
  connect(BitBtnAcepta, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { BitBtnAceptaClick(BitBtnAcepta); }); });
}

// What a run reads, and the buttons that would start another query or run.
void TFrmNmDalvo::holdCriteria() {
  criteria_ = new CriteriaLock(this);
  for (QWidget* button : {static_cast<QWidget*>(BitBtnAcepta), static_cast<QWidget*>(QSDBQbe1),
                          static_cast<QWidget*>(cmbEmpresa)})
    criteria_->Hold(button);
  for (vcl::TEdit* edit : {EdFechaInicial, EdFechaFinal, EdTipDoc, EdConDoc})
    criteria_->HoldText(edit);
  criteria_->HoldDate(QsFecha1);
  criteria_->HoldDate(QsFecha2);
  criteria_->HoldCheck(ChkBasRete);
}

void TFrmNmDalvo::FormCreate(QObject* sender) {
  QSDBQbe1->SetDataset(DtmNmDalvo->QryNmNcmov);
  gStNombProg = QStringLiteral("QNmDalvo");
  TFrmFormaProcesos::FormCreate(sender);
  QsFecha1->Fecha = firstDateText(PrimerDiaDelMes(rtl::today()));
  QsFecha2->Fecha = firstDateText(UltimoDiaDelMes(rtl::today()));
  QsFecha2Click(QsFecha2);
  QsFecha1Click(QsFecha1);
  if (DtmNmDalvo->EnEntornoDesarrollo()) {
    const QString lastDay = rtl::formatShortDate(UltimoDiaDelMes(rtl::now()));
    EdFechaInicial->setText(lastDay);
    EdFechaFinal->setText(lastDay);
    EdTipDoc->setText(QStringLiteral("AAAA"));
    EdConDoc->setText(QStringLiteral("BBBB"));
  }
}

void TFrmNmDalvo::cmbEmpresaChange(QObject* sender) {
  if (running_) { // the run reads the company's data: it keeps its company to the end
    showCompany(*cmbEmpresa, vcl::Application().Tag());
    return;
  }
  TFrmFormaProcesos::cmbEmpresaChange(sender);
  followCompany(*DtmNmDalvo->QryNmNcmov, vcl::Application().Tag());
  const rtl::Variant company = rtl::Variant::int32(vcl::Application().Tag());
  AbrirConsulta(*DtmNmDalvo->QryNmParco, {company});
  AbrirConsulta(*DtmNmDalvo->QryNmBepro, {company});
  AbrirConsulta(*DtmNmDalvo->QryNmPadef, {company});
}

void TFrmNmDalvo::QsFecha1Click(QObject*) {
  takePickedDate(*QsFecha1, *EdFechaInicial);
}
void TFrmNmDalvo::QsFecha2Click(QObject*) {
  takePickedDate(*QsFecha2, *EdFechaFinal);
}

void TFrmNmDalvo::EdFechaInicialKeyPress(QObject*, QChar& key) {
  filterDateKey(key);
}
void TFrmNmDalvo::EdFechaFinalKeyPress(QObject*, QChar& key) {
  filterDateKey(key);
}

void TFrmNmDalvo::EdFechaInicialChange(QObject*) {
  showTypedDate(*EdFechaInicial, *QsFecha1);
  followRange();
}
void TFrmNmDalvo::EdFechaFinalChange(QObject*) {
  showTypedDate(*EdFechaFinal, *QsFecha2);
  followRange();
}

// The query and the accept refuse the same dates, with the same messages.
TFrmNmDalvo::Range TFrmNmDalvo::checkedRange() {
  const rtl::TDateTime desde =
      requiredDate(*EdFechaInicial, QStringLiteral("Fecha inicial no válida."));
  const rtl::TDateTime hasta =
      requiredDate(*EdFechaFinal, QStringLiteral("Fecha final no válida."));
  if (hasta < desde) {
    EdFechaInicial->setFocus();
    throw rtl::Exception(QStringLiteral("Inconsistencia en las fechas seleccionadas:") + QChar(13) +
                         QStringLiteral("La fecha inicial no puede ser mayor a la fecha final."));
  }
  return Range::of(desde, hasta);
}

// A list holds the movements of the range it was queried with. A date changed away from it
// closes the list, as a change of company does, so that the accept asks for a new query instead
// of exporting and marking movements of a range the edits no longer show.
void TFrmNmDalvo::followRange() {
  SClientDataSet& movements = *DtmNmDalvo->QryNmNcmov;
  if (running_ || !movements.Active())
    return; // a run's criteria are held still and put back
  db::TParams& params = movements.Params();
  const auto desde = rtl::tryParseDate(EdFechaInicial->text());
  const auto hasta = rtl::tryParseDate(EdFechaFinal->text());
  const Range queried{params.ParamByName(QStringLiteral("FECINIC")).AsDateTime(),
                      params.ParamByName(QStringLiteral("FECFINA")).AsDateTime()};
  if (!desde || !hasta || Range::of(*desde, *hasta) != queried)
    movements.Close();
}

void TFrmNmDalvo::QSDBQbe1SetupParametros() {
  const Range range = checkedRange();
  db::TParams& params = DtmNmDalvo->QryNmNcmov->Params();
  params.ParamByName(QStringLiteral("FECINIC")).SetAsDateTime(range.inicio);
  params.ParamByName(QStringLiteral("FECFINA")).SetAsDateTime(range.fin);
}

void TFrmNmDalvo::BitBtnAceptaClick(QObject*) {
  if (running_)
    return; // a second accept, reached while the run pumps the queue
  beginRun();
  try {
    generate();
  } catch (...) {
    endRun();
    throw;
  }
  endRun();
}

void TFrmNmDalvo::beginRun() {
  if (!FrmInfoP50) {
    FrmInfoP50 = new TFrmInfoP50;
    vcl::Application().InsertComponent(FrmInfoP50);
  }
  // The grid stays where it is while the record builder walks the movements.
  DtmNmDalvo->QryNmNcmov->DisableControls();
  running_ = true;
}

void TFrmNmDalvo::StopRun(std::function<void()> afterRun) {
  if (!running_ || stopping())
    return;
  afterRun_ = std::move(afterRun);
  DtmNmDalvo->gBlCambiarEstado = false; // even when the last record is already built
  if (FrmInfoP50)
    pressStop(*FrmInfoP50);
}

void TFrmNmDalvo::generate() {
  checkedRange();
  TDtmNmDalvo& dtm = *DtmNmDalvo;
  dtm.gBoBasRete = ChkBasRete->isChecked();
  if (!dtm.QryNmNcmov->Active() || dtm.QryNmNcmov->IsEmpty())
    throw rtl::Exception(QStringLiteral("No ha seleccionado registros para exportar."));
  // From the question on the queue is pumped until the run ends: what the run reads holds still.
  criteria_->Lock();
  dtm.gBlCambiarEstado = false;
  if (vcl::MessageDlg(QStringLiteral("¿Desea actualizar el estado de los movimientos en QNMNCMOV?"),
                      vcl::MsgDlgType::Confirmation,
                      vcl::MsgDlgButtons::YesNo) == vcl::ModalResult::Yes)
    dtm.gBlCambiarEstado = true;
  if (stopping())
    return;
  const std::optional<QString> archivo = vcl::Dialogs().SaveFile(SaveDialog1);
  if (!archivo || stopping())
    return;
  SaveDialog1.fileName = *archivo; // proposed again on the next run
  dtm.GenerarPlano(*archivo);
}

// Runs after every accept, whatever happened: the movements are queried again for the next run.
// A stop's caller comes last, as it may free this form.
void TFrmNmDalvo::endRun() {
  if (FrmInfoP50) {
    delete FrmInfoP50;
    FrmInfoP50 = nullptr;
  }
  db::TDataSet& movements = *DtmNmDalvo->QryNmNcmov;
  running_ = false;
  criteria_->Unlock();
  // Closed while the grid is still held, so that the grid and its totals are brought up to date
  // once, with the list closed, and do not first walk every movement again.
  movements.Close();
  movements.EnableControls();
  if (const std::function<void()> afterRun = std::exchange(afterRun_, nullptr))
    afterRun();
}
