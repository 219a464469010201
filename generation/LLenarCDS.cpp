// The record builder: every pending movement becomes one interface record of CdsPlano.
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "generation/AmountText.h"
#include "generation/DNmDalvo.h"
#include "host/components/ReadSnapshot.h"
#include "host/contract/RecordLayout.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Trim.h"
#include "platform/vcl/Application.h"
#include "util/AbrirConsulta.h"

namespace {

rtl::Variant companyCode() {
  return rtl::Variant::int32(vcl::Application().Tag());
}

db::TField& fieldOf(db::TDataSet& dataSet, const char* name) {
  return dataSet.FieldByName(QString::fromLatin1(name));
}

// The fields of CdsPlano, in record order.
enum RecordField {
  TipDocu,
  ConDocu,
  NumDocu,
  FecProc,
  CodCuen,
  CenUtil,
  CodTerc,
  DocSopo,
  NumSopo,
  VenSopo,
  NumCuot,
  FecEmis,
  FecVenc,
  FecDesc,
  ValDesc,
  PorDesc,
  CamRefe,
  ValBase,
  ValIvaa,
  ValRete,
  FecTasa,
  ValDebi,
  ValCred,
  ValDebl,
  ValCrel,
  ObsErva,
  ConTabi,
  kRecordFields
};

static_assert(kRecordFields == contract::kRecordLayout.size());

const char* recordFieldName(RecordField f) {
  return contract::kRecordLayout[static_cast<size_t>(f)].name.data();
}

constexpr int widthOf(RecordField f) {
  return contract::kRecordLayout[static_cast<size_t>(f)].width;
}

// The widest column of the record, the end of the tables by width.
constexpr int kWidest = [] {
  int widest = 0;
  for (const contract::RecordField& f : contract::kRecordLayout)
    widest = std::max(widest, f.width);
  return widest;
}();

// The fields of a movement the builder reads, and its values read once.
struct MovementFields {
  explicit MovementFields(db::TDataSet& q)
      : fecProc(fieldOf(q, "FEC_PROC")), codCont(fieldOf(q, "COD_CONT")),
        tipCont(fieldOf(q, "TIP_CONT")), codConc(fieldOf(q, "COD_CONC")),
        codTerc(fieldOf(q, "COD_TERC")), ccoRela(fieldOf(q, "CCO_RELA")),
        codCuen(fieldOf(q, "COD_CUEN")), subCue{&fieldOf(q, "SUB_CUE1"), &fieldOf(q, "SUB_CUE2"),
                                                &fieldOf(q, "SUB_CUE3"), &fieldOf(q, "SUB_CUE4"),
                                                &fieldOf(q, "SUB_CUE5")},
        natTran(fieldOf(q, "NAT_TRAN")), valBase(fieldOf(q, "VAL_BASE")),
        valTran(fieldOf(q, "VAL_TRAN")), obsErva(fieldOf(q, "OBS_ERVA")) {}
  db::TField &fecProc, &codCont, &tipCont, &codConc, &codTerc, &ccoRela, &codCuen;
  std::array<db::TField*, 5> subCue;
  db::TField &natTran, &valBase, &valTran, &obsErva;
};

// A movement's values, read again for every movement into the same texts, so that reading them
// allocates nothing once the texts have grown to the longest values.
struct Movement {
  void read(const MovementFields& f) {
    fecProc = f.fecProc.AsDateTime();
    codCont = f.codCont.AsInteger();
    text(tipCont, f.tipCont);
    codConc = f.codConc.Value();
    codConcNumber = codConc.isEmptyOrNull() ? 0 : codConc.toInt32();
    codTerc = f.codTerc.Value();
    text(ccoRela, f.ccoRela);
    text(codCuen, f.codCuen);
    for (size_t i = 0; i < subCue.size(); ++i)
      text(subCue[i], *f.subCue[i]);
    text(natTran, f.natTran);
    valBase = amountOf(f.valBase, "VAL_BASE");
    valTran = amountOf(f.valTran, "VAL_TRAN");
  }

  // The movement's own text, read only for a line that carries it: most lines carry a name
  // found by a lookup instead.
  const QString& observation(const MovementFields& f) {
    text(obsErva, f.obsErva);
    return obsErva;
  }

  rtl::TDateTime fecProc = 0;
  int codCont = 0;
  QString tipCont;
  rtl::Variant codConc;
  int codConcNumber = 0;
  rtl::Variant codTerc;
  QString ccoRela, codCuen;
  std::array<QString, 5> subCue;
  QString natTran;
  std::optional<double> valBase, valTran; // nothing for NULL

private:
  QString obsErva;

  // Nothing for NULL; a value that is no number stops the run, naming it and the movement
  // read so far.
  std::optional<double> amountOf(const db::TField& field, const char* column) const {
    const rtl::Variant value = field.Value();
    const AmountValue amount = amountValue(value);
    if (amount.kind == AmountValue::Kind::Unreadable)
      throw rtl::Exception(QStringLiteral("El valor '%1' de %2 no es un número: %3.")
                               .arg(value.toString(), QLatin1String(column),
                                    movementText(fecProc, codCuen, codTerc)));
    if (amount.kind == AmountValue::Kind::Empty)
      return std::nullopt;
    return amount.number;
  }

  static void text(QString& value, const db::TField& field) {
    // A text still shared (with a request's parameters, a cache's key) is let go rather than
    // emptied: emptying it would copy it first.
    if (value.isDetached())
      value.resize(0);
    else
      value = QString();
    field.AppendAsString(value);
  }
};

// A text produced from a key once and kept for the rest of the run.
template <typename Key, typename Text = QString> class TextCache {
public:
  template <typename Make> const Text& get(const Key& key, Make make) {
    auto it = texts_.constFind(key);
    if (it == texts_.constEnd())
      it = texts_.insert(key, make());
    return *it;
  }

private:
  QHash<Key, Text> texts_;
};

// A value brought to its column, and whether it lost its end to fit.
struct ColumnText {
  QString text;
  bool cut = false;
};

// A code of the company's set-up, read when first asked and kept: the form opens the set-up
// before the run, and nothing moves or reopens it while the records are built.
class SetupCode {
public:
  explicit SetupCode(db::TField& field) : field_(field) {}
  int get() {
    if (!value_)
      value_ = field_.AsInteger();
    return *value_;
  }

private:
  db::TField& field_;
  std::optional<int> value_;
};

// The company's withholding concepts and the movement account's base indicator, and the two
// texts of a base that is not an amount.
struct Withholding {
  Withholding(TDtmNmDalvo& dtm, QString markText)
      : codes{SetupCode(fieldOf(*dtm.QryNmParco, "COD_REMI")),
              SetupCode(fieldOf(*dtm.QryNmParco, "cod_rete")),
              SetupCode(fieldOf(*dtm.QryNmParco, "cod_rtfi")),
              SetupCode(fieldOf(*dtm.QryNmPadef, "COD_RTBO")),
              SetupCode(fieldOf(*dtm.QryNmParco, "cod_rtpl"))},
        manBase(fieldOf(*dtm.QryNcmco, "MAN_BASE")), mark(std::move(markText)) {}
  std::array<SetupCode, 5> codes; // COD_REMI, cod_rete, cod_rtfi, COD_RTBO, cod_rtpl
  db::TField& manBase;
  QString mark;
  QString blank = QString(widthOf(ValBase), u' ');
};

// The names the lookups found for the run's concept, provision and parafiscal codes.
struct FoundNames {
  QHash<qint64, QString> concepts, provisions, parafiscals;
  QHash<QString, QString> accounts; // by the account and its subaccounts
};

} // namespace

// The parameters of the account's base-indicator query, found by name once: it is opened for
// every movement.
struct TDtmNmDalvo::BaseIndicatorParams {
  explicit BaseIndicatorParams(db::TParams& p)
      : company(p.ParamByName(QStringLiteral("PSMCOD_EMPR"))),
        chart(p.ParamByName(QStringLiteral("PSMCOD_CONT"))),
        account(p.ParamByName(QStringLiteral("PSTCOD_CUEN"))),
        subaccounts{&p.ParamByName(QStringLiteral("PSTSUB_CUE1")),
                    &p.ParamByName(QStringLiteral("PSTSUB_CUE2")),
                    &p.ParamByName(QStringLiteral("PSTSUB_CUE3")),
                    &p.ParamByName(QStringLiteral("PSTSUB_CUE4")),
                    &p.ParamByName(QStringLiteral("PSTSUB_CUE5"))} {}

  void open(SClientDataSet& query, int chartCode, const QString& accountCode,
            std::array<const QString*, 5> subaccountCodes) const {
    query.Close();
    company.SetAsInteger(vcl::Application().Tag());
    chart.SetAsInteger(chartCode);
    account.SetAsString(accountCode);
    for (size_t i = 0; i < subaccounts.size(); ++i)
      subaccounts[i]->SetAsString(*subaccountCodes[i]);
    query.Open();
  }

  db::TParam &company, &chart, &account;
  std::array<db::TParam*, 5> subaccounts;
};

// What a run finds once instead of for every movement: the fields by name, the texts that are
// the same in every record, and the texts already made from a date or a code.
struct TDtmNmDalvo::RecordRun {
  RecordRun(TDtmNmDalvo& dtm, int total)
      : movement(*dtm.QryNmNcmov), ofTotal(QStringLiteral(" / ") + QString::number(total)),
        withholding(dtm, dtm.FormatoCampo(QStringLiteral("1"), QStringLiteral("D"),
                                          QStringLiteral(" "), widthOf(ValBase))),
        baseIndicator(dtm.QryNcmco->Params()) {
    for (int i = 0; i < kRecordFields; ++i)
      record[static_cast<size_t>(i)] =
          &fieldOf(dtm.CdsPlano, recordFieldName(static_cast<RecordField>(i)));
    const auto format = [&dtm](const char* value, const char* aling, int width) {
      return dtm.FormatoCampo(QString::fromLatin1(value), QString::fromLatin1(aling),
                              QStringLiteral(" "), width);
    };
    for (const contract::RecordField& f : contract::kRecordLayout) {
      blank[static_cast<size_t>(f.width)] = format(" ", "I", f.width);
      empty[static_cast<size_t>(f.width)] = format("", "I", f.width);
    }
    noThirdParty =
        dtm.FormatoCampo(QString(), QStringLiteral("D"), QStringLiteral("0"), widthOf(CodTerc));
    conTabi = format("1", "I", widthOf(ConTabi));
    documentTerm = format("1", "I", widthOf(VenSopo));
  }

  MovementFields movement;
  QString ofTotal; // " / " and the count of movements, the end of every item's name
  // Two movements read in turn: the lookups' parameters still hold the texts of the one read
  // before, which would have to be copied rather than written over.
  std::array<Movement, 2> movements;
  size_t turn = 0;
  Movement& nextMovement() {
    turn = 1 - turn;
    return movements[turn];
  }
  Withholding withholding;
  BaseIndicatorParams baseIndicator;
  std::array<db::TField*, kRecordFields> record{};

  // FormatoCampo of " " and of an empty text at the record's widths, by width.
  std::array<QString, kWidest + 1> blank, empty;
  QString noThirdParty, conTabi, documentTerm;

  // The document type and concept as last typed, and their formatted texts.
  QString tipDocTyped, tipDoc, conDocTyped, conDoc;
  TextCache<double> dates, periods;
  // The support document's columns: its code, its number (the hyphenated date), its due date.
  TextCache<QString> documentCodes;
  TextCache<double> documentNumbers, dueDates;
  TextCache<double, ColumnText> thirdParties;
  // The account and profit-centre columns by value: a run has few of them.
  TextCache<QString> accounts, profitCentres;
  FoundNames names;
  QString observation; // the description and period of the record being built

  void set(RecordField f, const QString& text) {
    record[static_cast<size_t>(f)]->SetAsString(text);
  }
  const QString& blankOf(RecordField f) const { return blank[static_cast<size_t>(widthOf(f))]; }
  const QString& emptyOf(RecordField f) const { return empty[static_cast<size_t>(widthOf(f))]; }
};

namespace {

QString dateText(const char* pattern, rtl::TDateTime value) {
  return rtl::formatDateTime(QString::fromLatin1(pattern), value);
}

// The text of a date pattern without time parts, kept by day: a run's movements fall on few
// days, at many times of them.
const QString& dayText(TextCache<double>& texts, const char* pattern, rtl::TDateTime value) {
  const rtl::TDateTime day = rtl::dateOf(value);
  return texts.get(day, [&] { return dateText(pattern, day); });
}

// The edit's current text, formatted again only when it has changed.
const QString& typedText(TDtmNmDalvo& dtm, RecordField f, const QString& typed, QString& lastTyped,
                         QString& formatted) {
  if (formatted.isNull() || typed != lastTyped) {
    formatted = dtm.FormatoCampo(typed, QStringLiteral("I"), QStringLiteral(" "), widthOf(f));
    lastTyped = typed;
  }
  return formatted;
}

// A value the file's column cannot hold stops the run before anything is written or marked,
// naming the movement, so that no garbage digits, a cut amount or a NULL read as 0 reach the ERP.
[[noreturn]] void refuseValue(const Movement& m, const QString& value, const char* column) {
  throw rtl::Exception(
      QStringLiteral("El plano no puede llevar el valor %1 en %2: %3.")
          .arg(value, QLatin1String(column), movementText(m.fecProc, m.codCuen, m.codTerc)));
}

QString columnAmount(const Movement& m, std::optional<double> value, RecordField column) {
  if (!value)
    refuseValue(m, QStringLiteral("vacío"), recordFieldName(column));
  std::optional<QString> text = amountColumnText(*value, widthOf(column));
  if (!text)
    refuseValue(m, QString::number(*value, 'f', 2), recordFieldName(column));
  return std::move(*text);
}

// A third party that is no number (NaN, infinite: PostgreSQL stores them) has no code to write.
void checkThirdParty(const Movement& m) {
  if (!m.codTerc.isEmptyOrNull() && !std::isfinite(m.codTerc.toDouble()))
    refuseValue(m, QString::number(m.codTerc.toDouble(), 'f', 2), recordFieldName(CodTerc));
}

// A debit carries its amount in the debit column and blanks in the credit one, and the reverse.
QString natureAmount(const QString& blank, const Movement& m, const char* nature,
                     RecordField column) {
  if (m.natTran != QLatin1String(nature))
    return blank;
  return columnAmount(m, m.valTran, column);
}

// The codes are compared in order, each read only when the ones before it differ.
bool isWithholdingConcept(Withholding& w, const Movement& m) {
  return std::any_of(w.codes.begin(), w.codes.end(),
                     [&m](SetupCode& code) { return code.get() == m.codConcNumber; });
}

// The employee's accumulations of the concept, newest first, over the range the movements were
// queried with: the edits may show other dates than the rows being exported.
void openAccumulations(TDtmNmDalvo& dtm, const Movement& m) {
  SClientDataSet& acumu = *dtm.QryNmAcumu;
  acumu.Close();
  db::TParams& range = dtm.QryNmNcmov->Params();
  db::TParams& p = acumu.Params();
  p.ParamByName(QStringLiteral("COD_EMPR")).SetAsSmallInt(vcl::Application().Tag());
  p.ParamByName(QStringLiteral("FEC_INIC"))
      .SetAsDateTime(range.ParamByName(QStringLiteral("FECINIC")).AsDateTime());
  p.ParamByName(QStringLiteral("FEC_FINC"))
      .SetAsDateTime(range.ParamByName(QStringLiteral("FECFINA")).AsDateTime());
  p.ParamByName(QStringLiteral("COD_CONC")).SetAsSmallInt(m.codConcNumber);
  p.ParamByName(QStringLiteral("COD_EMPL"))
      .SetAsFloat(m.codTerc.isEmptyOrNull() ? 0.0 : m.codTerc.toDouble());
  acumu.Open();
}

QString withholdingBase(TDtmNmDalvo& dtm, Withholding& w, const Movement& m) {
  if (!isWithholdingConcept(w, m))
    return w.blank;
  if (!dtm.gBoBasRete)
    return w.manBase.AsString() == QLatin1String("S") ? w.mark : w.blank;
  openAccumulations(dtm, m);
  const auto amount = [&] { return columnAmount(m, m.valBase, ValBase); };
  SClientDataSet& acumu = *dtm.QryNmAcumu;
  if (acumu.RecordCount() < 2)
    return amount();
  const auto sameAsLine = [&] {
    return acumu.FieldByName(QStringLiteral("val_acum")).AsFloat() == m.valTran.value_or(0);
  };
  if (acumu.Locate(QStringLiteral("TIP_NOMI"), rtl::Variant(QStringLiteral("D"))))
    return m.valBase.value_or(0) > 0 ? (sameAsLine() ? amount() : w.mark) : w.blank;
  acumu.First();
  return sameAsLine() ? amount() : w.mark;
}

rtl::Variant accountValues(const Movement& m) {
  return rtl::Variant(rtl::VariantArray{rtl::Variant(m.codCuen), rtl::Variant(m.subCue[0]),
                                        rtl::Variant(m.subCue[1]), rtl::Variant(m.subCue[2]),
                                        rtl::Variant(m.subCue[3]), rtl::Variant(m.subCue[4])});
}

// The field of the row a lookup has just found; nothing when it found none.
std::optional<QString> foundName(db::TDataSet& lookup, bool located, const char* field) {
  if (!located)
    return std::nullopt;
  return fieldOf(lookup, field).AsString();
}

// A name found by a lookup once for the run, by the movement's code: within the run's snapshot a
// code always finds the same row. A code that finds none is looked up again.
template <typename Find>
std::optional<QString> nameOnce(QHash<qint64, QString>& names, const rtl::Variant& code,
                                Find find) {
  if (!code.isInteger())
    return find();
  const qint64 key = code.toInt64();
  if (const auto known = names.constFind(key); known != names.constEnd())
    return *known;
  std::optional<QString> name = find();
  if (name)
    names.insert(key, *name);
  return name;
}

// A provision's or a parafiscal's name, with the text that comes before it.
std::optional<QString> benefitName(TDtmNmDalvo& dtm, const Movement& m) {
  SClientDataSet& benefits = *dtm.QryNmBepro;
  const bool located =
      benefits.Locate(QStringLiteral("IND_PROV;COD_PROV"),
                      rtl::Variant(rtl::VariantArray{rtl::Variant(m.tipCont), m.codConc}));
  const std::optional<QString> name = foundName(benefits, located, "NOM_PROV");
  if (!name)
    return std::nullopt;
  return (m.tipCont == QLatin1String("P") ? QStringLiteral("PROVISIONES ")
                                          : QStringLiteral("PARAFISCALES ")) +
         *name;
}

// The account's name, with the text that comes before it, found once for the run by the account
// and its subaccounts, as the names by code are.
std::optional<QString> socialSecurityName(TDtmNmDalvo& dtm, QHash<QString, QString>& names,
                                          const Movement& m) {
  // Each part led by its length, so that no two lists of codes make the same key.
  QString key;
  const auto part = [&key](const QString& code) {
    key.append(QChar(static_cast<char16_t>(code.size()))).append(code);
  };
  part(m.codCuen);
  for (const QString& sub : m.subCue)
    part(sub);
  if (const auto known = names.constFind(key); known != names.constEnd())
    return *known;
  SClientDataSet& accounts = *dtm.QryNmNcmco;
  const bool located = accounts.Locate(
      QStringLiteral("COD_CUEN;SUB_CUE1;SUB_CUE2;SUB_CUE3;SUB_CUE4;SUB_CUE5;"), accountValues(m));
  const std::optional<QString> name = foundName(accounts, located, "NOM_CUEN");
  if (!name)
    return std::nullopt;
  return *names.insert(key, QStringLiteral("SEGURIDAD SOCIAL ") + *name);
}

// Exactly one lookup, chosen by the kind of accounting line; nothing when it finds no name, and
// the line then carries the movement's own text.
std::optional<QString> description(TDtmNmDalvo& dtm, FoundNames& names, const Movement& m) {
  const QString& kind = m.tipCont;
  std::optional<QString> text;
  if (kind == QLatin1String("N"))
    text = nameOnce(names.concepts, m.codConc, [&] {
      SClientDataSet& concepts = *dtm.QryNmConce;
      return foundName(concepts, concepts.Locate(QStringLiteral("COD_CONC"), m.codConc),
                       "NOM_CONC");
    });
  else if (kind == QLatin1String("S"))
    text = socialSecurityName(dtm, names.accounts, m);
  else if (kind == QLatin1String("P"))
    text = nameOnce(names.provisions, m.codConc, [&] { return benefitName(dtm, m); });
  else if (kind == QLatin1String("A"))
    text = nameOnce(names.parafiscals, m.codConc, [&] { return benefitName(dtm, m); });
  return text;
}

// "Registro No: 5 / 120", made in one piece: it changes with every movement.
QString itemName(int movement, const QString& ofTotal) {
  const QLatin1String prefix("Registro No: ");
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, movement).ptr;
  QString name;
  name.reserve(prefix.size() + (end - digits) + ofTotal.size());
  name.append(prefix).append(QLatin1String(digits, end)).append(ofTotal);
  return name;
}

} // namespace

void TDtmNmDalvo::LLenarCDS() {
  const int total = QryNmNcmov->RecordCount();
  RunProgress& progress = form_->Progreso();
  progress.Inicializar(total, true);
  CdsPlano.EmptyDataSet();
  recordsBuilt_ = 0;
  dueDates_.clear();
  alteredValues_.clear();
  progress.MensajeDelProceso(QStringLiteral("Procesando plano contable."));
  QryNmNcmov->First();
  RecordRun run(*this, total);
  // Every record from one view of the data: a set-up changed during the run cannot give half
  // the records one name and half another.
  ReadSnapshot snapshot(form_->Conexion());
  baseIndicator_ = &run.baseIndicator;
  const auto unbind = qScopeGuard([this] { baseIndicator_ = nullptr; });
  int movement = 0;
  while (!QryNmNcmov->Eof() && progress.ContinuarProceso()) {
    buildRecord(run, ++movement);
    QryNmNcmov->Next();
  }
  snapshot.end();
  progress.Finalizar();
  vcl::ProcessMessages();
}

void TDtmNmDalvo::buildRecord(RecordRun& run, int movement) {
  Movement& current = run.nextMovement();
  current.read(run.movement);
  const Movement& m = current;
  ConsultarNmncmco(m.codCont, m.codCuen, m.subCue[0], m.subCue[1], m.subCue[2], m.subCue[3],
                   m.subCue[4]);
  form_->Progreso().NombreItemActual(itemName(movement, run.ofTotal));
  CdsPlano.Append();

  const auto left = [this](const QString& value, int width) {
    return FormatoCampo(value, QStringLiteral("I"), QStringLiteral(" "), width);
  };
  run.set(TipDocu, typedText(*this, TipDocu, form_->TipoDocumento(), run.tipDocTyped, run.tipDoc));
  run.set(ConDocu,
          typedText(*this, ConDocu, form_->ConceptoDocumento(), run.conDocTyped, run.conDoc));
  run.set(NumDocu, run.blankOf(NumDocu));
  run.set(FecProc, dayText(run.dates, "dd/mm/yyyy", m.fecProc));
  // The values that may not fit their column; the run's message tells how many did not.
  const auto noteCut = [this](RecordField f, bool cut) {
    if (cut)
      alteredValues_.addCut(f, QLatin1String(recordFieldName(f)));
  };
  noteCut(CodCuen, m.codCuen.size() > widthOf(CodCuen));
  run.set(CodCuen, run.accounts.get(m.codCuen, [&] { return left(m.codCuen, widthOf(CodCuen)); }));
  noteCut(CenUtil, m.ccoRela.size() > widthOf(CenUtil));
  run.set(CenUtil, run.profitCentres.get(m.ccoRela, [&] {
    return FormatoCampo(m.ccoRela, QStringLiteral("D"), QStringLiteral(" "), widthOf(CenUtil));
  }));
  if (m.codTerc.isEmptyOrNull()) {
    run.set(CodTerc, run.noThirdParty);
  } else {
    checkThirdParty(m);
    const ColumnText& thirdParty = run.thirdParties.get(m.codTerc.toDouble(), [&] {
      const QString text = thirdPartyText(m.codTerc);
      return ColumnText{
          FormatoCampo(text, QStringLiteral("D"), QStringLiteral("0"), widthOf(CodTerc)),
          text.size() > widthOf(CodTerc)};
    });
    noteCut(CodTerc, thirdParty.cut);
    run.set(CodTerc, thirdParty.text);
  }
  const SupportDocument doc = supportDocument(run, m.fecProc, m.subCue[0], m.subCue[1]);
  run.set(DocSopo, doc.code);
  run.set(NumSopo, doc.number);
  run.set(VenSopo, doc.term);
  run.set(NumCuot, run.blankOf(NumCuot));
  run.set(FecEmis, doc.issued);
  run.set(FecVenc, doc.due);
  run.set(ValDesc, run.blankOf(ValDesc));
  run.set(PorDesc, run.blankOf(PorDesc));
  run.set(CamRefe, run.blankOf(CamRefe));
  run.set(ValBase, withholdingBase(*this, run.withholding, m));
  run.set(ValIvaa, run.blankOf(ValIvaa));
  run.set(ValRete, run.blankOf(ValRete));
  run.set(FecTasa, run.blankOf(FecTasa));
  run.set(ValDebi, run.blankOf(ValDebi));
  run.set(ValCred, run.blankOf(ValCred));
  run.set(ValDebl, natureAmount(run.blankOf(ValDebl), m, "D", ValDebl));
  run.set(ValCrel, natureAmount(run.blankOf(ValCrel), m, "C", ValCrel));

  AbrirConsulta(*QryNmConce, {companyCode(), m.codConc});
  AbrirConsulta(*QryNmNcmco, {companyCode(), rtl::Variant(m.codCuen), rtl::Variant(m.subCue[0]),
                              rtl::Variant(m.subCue[1]), rtl::Variant(m.subCue[2]),
                              rtl::Variant(m.subCue[3]), rtl::Variant(m.subCue[4])});
  const QString& period = dayText(run.periods, "yyyy-mm", m.fecProc);
  run.observation.resize(0);
  const std::optional<QString> name = description(*this, run.names, m);
  run.observation.append(rtl::trimBlanks(name ? *name : current.observation(run.movement)));
  run.observation.append(u' ');
  run.observation.append(period);
  noteCut(ObsErva, run.observation.size() > widthOf(ObsErva));
  // Brought to its column in place, as FormatoCampo would ("I", " "): the text is kept for the
  // next record.
  run.observation.resize(widthOf(ObsErva), u' ');
  run.set(ObsErva, run.observation);
  run.set(ConTabi, run.conTabi);

  form_->Progreso().ItemActualTerminado();
  vcl::ProcessMessages();
  CdsPlano.Post();
  ++recordsBuilt_;
  constexpr int kRecordsHeld = 4096;
  if (fileRun_ && CdsPlano.RecordCount() >= kRecordsHeld)
    handOverRecords();
}

void TDtmNmDalvo::handOverRecords() {
  writeLines(*fileRun_, CdsPlano);
  CdsPlano.EmptyDataSet();
}

// The first two subaccounts may name a support document; "." names none, and then every column
// of it is empty. A run has few codes and days, so each column's text is made once.
TDtmNmDalvo::SupportDocument TDtmNmDalvo::supportDocument(RecordRun& run, rtl::TDateTime fecProc,
                                                          const QString& sub1,
                                                          const QString& sub2) {
  const QLatin1String dot(".");
  const QString code = sub1 != dot ? sub1 : sub2 != dot ? sub2 : QString();
  if (code.isEmpty())
    return {run.emptyOf(DocSopo), run.emptyOf(NumSopo), run.emptyOf(VenSopo), run.emptyOf(FecEmis),
            run.emptyOf(FecVenc)};
  const auto left = [this](const QString& value, int width) {
    return FormatoCampo(value, QStringLiteral("I"), QStringLiteral(" "), width);
  };
  SupportDocument doc;
  doc.code = run.documentCodes.get(code, [&] { return left(code, widthOf(DocSopo)); });
  const rtl::TDateTime day = rtl::dateOf(fecProc);
  doc.number = run.documentNumbers.get(
      day, [&] { return left(dateText("dd-mm-yyyy", day), widthOf(NumSopo)); });
  doc.term = run.documentTerm;
  doc.issued = left(dayText(run.dates, "dd/mm/yyyy", fecProc), widthOf(FecEmis));
  const rtl::TDateTime due = dueDate(fecProc);
  doc.due =
      run.dueDates.get(due, [&] { return left(dateText("dd/mm/yyyy", due), widthOf(FecVenc)); });
  return doc;
}

// The calendar is asked once per day in a run: the same day always gives the same due date.
rtl::TDateTime TDtmNmDalvo::dueDate(rtl::TDateTime fecProc) {
  const rtl::TDateTime day = rtl::dateOf(fecProc);
  const auto known = dueDates_.constFind(day);
  if (known != dueDates_.constEnd())
    return *known;
  const rtl::TDateTime due = SumarDiasHabiles(5, day);
  // The column holds a four-digit year: a due date past 9999 would be written as another date.
  if (rtl::decodeDate(due).year > 9999)
    throw rtl::Exception(QStringLiteral("El vencimiento del documento del %1 pasa del 31/12/9999 "
                                        "y no cabe en el plano.")
                             .arg(dateText("dd/mm/yyyy", day)));
  dueDates_.insert(day, due);
  return due;
}

void TDtmNmDalvo::ConsultarNmncmco(int pSmCodCont, const QString& pStCodCuen,
                                   const QString& pStSubCue1, const QString& pStSubCue2,
                                   const QString& pStSubCue3, const QString& pStSubCue4,
                                   const QString& pStSubCue5) {
  const std::array<const QString*, 5> subaccounts{&pStSubCue1, &pStSubCue2, &pStSubCue3,
                                                  &pStSubCue4, &pStSubCue5};
  if (baseIndicator_)
    baseIndicator_->open(*QryNcmco, pSmCodCont, pStCodCuen, subaccounts);
  else
    BaseIndicatorParams(QryNcmco->Params()).open(*QryNcmco, pSmCodCont, pStCodCuen, subaccounts);
}
