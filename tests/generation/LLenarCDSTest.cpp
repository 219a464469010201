// The record builder on small databases through the real server: every field of every record
// against values written out by hand, the progress window's part, the stop button, the requests
// the server answers, and errors in the middle of a run.
#include <QDate>
#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "generation/AmountText.h"
#include "generation/DNmDalvo.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/FormlessRun.h"
#include "util/AbrirConsulta.h"

using rtl::Variant;

namespace {

// Blank fields of every width the record uses, and the mark of a withholding base.
const char kB2[] = "  ";
const char kB4[] = "    ";
const char kB8[] = "        ";
const char kB10[] = "          ";
const char kB16[] = "                ";
const char kB17[] = "                 ";
// Sixteen blanks and a 1, the full width of an amount. It can't be confused with a real amount:
// those carry at least one unit digit and two digits of hundredths, so a base of one cent would
// read 001.
const char kMark[] = "                1";

// A pending movement of company 1 in March 2024.
struct Mov {
  // The defaults describe a plain payroll debit without a support document, so a test names just
  // the values it is about. The day falls in March 2024, the month the form's range covers.
  int day = 1;
  int cont = 1;
  const char* tip = "N";
  int conc = 10;
  // Empty stores NULL, which the record shows as sixteen zeros. accumulation() dereferences it
  // unless the accumulation names its own employee, so a movement with accumulations needs a value
  // here.
  std::optional<double> terc = 1000;
  const char* cco = "ABC";
  const char* cuen = "51050601";
  // The expected records take the support document from the sub-accounts: with "CC01" here
  // DOC_SOPO is "CC01", with "." here and "NC" in sub2 it is "NC  ". An empty text here leaves it
  // blank even when sub2 is "FACT". Without a support document the number, the due number and both
  // dates stay blank too.
  const char* sub1 = ".";
  const char* sub2 = ".";
  const char* sub3 = ".";
  const char* sub4 = ".";
  const char* sub5 = ".";
  // "D" puts the value in VAL_DEBL and "C" in VAL_CREL; with another letter, as "X" in one case,
  // both stay blank.
  const char* nat = "D";
  double base = 0;
  double tran = 1;
  const char* obs = "OBSERVACION";
  // Added to the date as a fraction of a day, so it has to stay below 86400 to keep the movement
  // on its day.
  int seconds = 0; // the time of day
};

// The fields of a record that depend on the movement; the others are the same in every record.
struct Rec {
  // Texts are written out with all their padding, because expectRecord() compares them exactly: a
  // field one blank short fails.
  const char* fecProc;
  const char* codCuen;
  const char* cenUtil;
  const char* codTerc;
  const char* docSopo;
  const char* numSopo;
  const char* venSopo;
  const char* fecEmis;
  const char* fecVenc;
  const char* valBase;
  const char* valDebl;
  const char* valCrel;
  const char* obsErva;
};

// The name labels the failures of this case; the movement's position in the table is also the
// number of its record in the output.
struct Golden {
  const char* name;
  Mov mov;
  Rec rec;
};

// An accumulation of the movement's employee and concept, unless told otherwise.
struct Acum {
  // The first four members have no default and can be given by position, as {3, 5, "N", 5}; a case
  // that needs a later one names its members instead.
  int month, day;
  const char* kind;
  double value;
  int company = 1;
  int conc = 0;        // 0: the movement's concept
  double employee = 0; // 0: the movement's third party
  int hour = 0;
};

// All cases are built in one run over one database, so each uses a third party of its own. That
// keeps the accumulations of one case out of the decision for another.
struct BaseCase {
  const char* name;
  Mov mov;
  std::vector<Acum> acums;
  Rec rec;
};

// Each test gets its own fixture, and with it its own database and module, so a test may change or
// drop tables without touching the next one.
class LLenarCDSTest : public ::testing::Test {
protected:
  // The order matters: the rows are inserted first, then the module is created on the database and
  // opens the company's parameters. A parameter row inserted after that needs the parameter
  // queries closed and opened again, as the test that changes them between two runs does.
  LLenarCDSTest() {
    db.addCompany(1);
    db.addCompany(2);
    parameters();
    calendar();
    // Company 1 has a name for concept 10 alone. Concepts 11 and 12 exist just for company 2, so a
    // movement of company 1 with one of them must fall back to its own observation text.
    conceptName(1, 10, "SUELDO BASICO");
    conceptName(2, 11, "CONCEPTO DE OTRA EMPRESA");
    conceptName(2, 12, "CONCEPTO DE OTRA EMPRESA");
    // Provision 5 and parafiscal 6 are seeded, and the cases also ask for provision 6 and
    // parafiscal 5. Those find nothing in company 1, which shows that kind and code are both part
    // of the search.
    entity("P", 5, "PROVISIÓN DE CESANTÍAS");
    entity("A", 6, "ICBF");
    // Accounting codes 2 and 6 share the account and its name and differ in MAN_BASE. The same
    // concept 70 gets the base mark under code 2 and a blank under code 6, so a lookup by account
    // alone would fail one of the two cases.
    account(2, "23700501", ".", "APORTES A EPS", "S");
    account(6, "23700501", ".", "APORTES A EPS", "N");
    account(4, "26100501", "FACTURA", "PROVISION CESANTIAS", "S");
    // Both texts are longer than their fields: the account has 17 characters and the record keeps
    // the first 16, 2815050100000099. The name, after its prefix, is cut at 64 characters, with
    // accented letters counted as one each.
    account(5, "28150501000000999", ".",
            "APORTES DE PENSIÓN AL FONDO DE SOLIDARIDAD AÑO 2023 ANTERIOR", "N");
    account(7, "23650501", ".", "RETENCIONES", "S");
    otherCompanyRows();
    module.emplace(db);
    module->openCompanyParameters();
    // Both go into every record, padded to four characters: "NM  " and "12  ".
    form().tipoDocumento = QStringLiteral("NM");
    form().conceptoDocumento = QStringLiteral("12");
  }

  // Withholding concepts 70 to 74; 5, 76 and 77 are other concept codes of the same rows.
  void parameters() {
    // The cases expect 70, 71, 72 and 73 of this row to count as withholding. Code 5 is used by a
    // provision with a base of 10 and code 76 by an account that carries bases, and both records
    // keep a blank base.
    db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_pens, cod_rete, cod_rtpl, "
                           "cod_rtfi, cod_rtre, COD_REMI, COD_RMRE) "
                           "VALUES (1, 5, 71, 73, 72, 76, 70, 77)"));
    db.exec(QStringLiteral("INSERT INTO NM_PADEF (COD_EMPR, COD_RTBO) VALUES (1, 74)"));
    // If this row of company 2 were read for company 1, concept 10 would become a withholding one
    // and the NotWithholding case would get a base.
    db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_rete) VALUES (2, 10)"));
  }

  // Calendar type 3 of company 1: business days Monday to Friday, except 25, 28 and 29 March.
  void calendar() {
    db.exec(
        QStringLiteral("INSERT INTO NM_PARES (COD_EMPR, COD_PARE, DIA_TOMA) VALUES (1, 3, 'C')"));
    // The range reaches well past March because a due date is the fifth business day after the
    // movement. From Friday 22 March the days counted are 26 and 27 March and 1, 2 and 3 April,
    // giving 03/04/2024; from Friday 1 March they are 4 to 8 March, giving 08/03/2024.
    for (QDate d(2024, 2, 20); d <= QDate(2024, 4, 30); d = d.addDays(1)) {
      const bool holiday =
          d == QDate(2024, 3, 25) || d == QDate(2024, 3, 28) || d == QDate(2024, 3, 29);
      // QDate numbers the days from Monday as 1 to Sunday as 7, so up to 5 is Monday to Friday.
      const bool business = d.dayOfWeek() <= 5 && !holiday;
      db.exec(QStringLiteral("INSERT INTO GN_CALEN (COD_EMPR, INI_TIPC, COD_TIPC, FEC_CALE, "
                             "TIP_DIAS, IND_LABO) VALUES (1, 'BI', 3, :F, :T, 'S')"),
              {dt(d.year(), d.month(), d.day()), Variant(business ? "H" : "F")});
    }
  }

  void conceptName(int company, int code, const char* name) {
    db.exec(
        QStringLiteral("INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC) VALUES (:E, :C, :N)"),
        {Variant::int16(company), Variant::int16(code), Variant(name)});
  }

  // Kind "P" is looked up for provisions and "A" for parafiscals; the record puts PROVISIONES or
  // PARAFISCALES before the name found.
  void entity(const char* kind, int code, const char* name) {
    db.exec(QStringLiteral("INSERT INTO NM_BEPRO (COD_EMPR, IND_PROV, COD_PROV, NOM_PROV) "
                           "VALUES (1, :I, :C, :N)"),
            {Variant(kind), Variant::int16(code), Variant(name)});
  }

  // Sub-accounts 2 to 5 are ".".
  void account(int cont, const char* cuen, const char* sub1, const char* name, const char* base) {
    db.exec(
        QStringLiteral("INSERT INTO NM_NCMCO (COD_EMPR, COD_CONT, COD_CUEN, SUB_CUE1, SUB_CUE2, "
                       "SUB_CUE3, SUB_CUE4, SUB_CUE5, NOM_CUEN, MAN_BASE) "
                       "VALUES (1, :O, :C, :S, '.', '.', '.', '.', :N, :B)"),
        {Variant::int16(cont), Variant(cuen), Variant(sub1), Variant(name), Variant(base)});
  }

  // Rows of company 2 that would change the records of company 1 if they were read.
  void otherCompanyRows() {
    // This account row repeats code, account and sub-accounts of the case with the empty first
    // sub-account, and the entity below has the code of the parafiscal case that finds nothing.
    // Both cases expect the movement's own observation, so a search without the company would show
    // OTRA instead.
    db.exec(
        QStringLiteral("INSERT INTO NM_NCMCO (COD_EMPR, COD_CONT, COD_CUEN, SUB_CUE1, SUB_CUE2, "
                       "SUB_CUE3, SUB_CUE4, SUB_CUE5, NOM_CUEN, MAN_BASE) "
                       "VALUES (2, 3, '23700599', '', 'FACT', '.', '.', '.', 'OTRA', 'S')"));
    db.exec(QStringLiteral("INSERT INTO NM_BEPRO (COD_EMPR, IND_PROV, COD_PROV, NOM_PROV) "
                           "VALUES (2, 'A', 5, 'OTRA')"));
  }

  // The tests read record i as the i-th movement inserted, so the case tables list their days in
  // ascending order. Keep that order when adding a case.
  void movement(const Mov& m) {
    // The time of day is divided by 86400.0 as a real number; an integer division would drop it
    // and turn each movement into midnight. Company 1 and state 'P' are fixed here.
    db.exec(
        QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CONT, TIP_CONT, COD_CONC, "
                       "COD_TERC, CCO_RELA, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, SUB_CUE4, "
                       "SUB_CUE5, NAT_TRAN, VAL_BASE, VAL_TRAN, OBS_ERVA, EST_MOVI) VALUES "
                       "(1, :F, :O, :T, :C, :E, :U, :A, :S1, :S2, :S3, :S4, :S5, :N, :B, :V, "
                       ":X, 'P')"),
        {Variant::date(rtl::encodeDate(2024, 3, m.day) + m.seconds / 86400.0),
         Variant::int16(m.cont), Variant(m.tip), Variant::int16(m.conc),
         m.terc ? Variant::real(*m.terc) : Variant::null(), Variant(m.cco), Variant(m.cuen),
         Variant(m.sub1), Variant(m.sub2), Variant(m.sub3), Variant(m.sub4), Variant(m.sub5),
         Variant(m.nat), Variant::real(m.base), Variant::real(m.tran), Variant(m.obs)});
  }

  // Without an employee or concept of its own the accumulation takes the movement's, which makes
  // it one that the base decision finds. The hour places it within the day, for the cases at the
  // edge of the range.
  void accumulation(const Mov& m, const Acum& a) {
    db.exec(
        QStringLiteral("INSERT INTO NM_ACUMU (COD_EMPR, COD_EMPL, COD_CONC, FEC_ACUM, TIP_NOMI, "
                       "VAL_ACUM, VAL_TOTA) VALUES (:E, :P, :C, :F, :T, :V, 0)"),
        {Variant::int16(a.company), Variant::real(a.employee != 0 ? a.employee : *m.terc),
         Variant::int16(a.conc != 0 ? a.conc : m.conc), dt(2024, a.month, a.day, a.hour),
         Variant(a.kind), Variant::real(a.value)});
  }

  // The movements of whole days of March, as the form queries them.
  void openMovements(int fromDay = 1, int toDay = 31) {
    // The query is closed before its parameters change and opened after, so that it runs again
    // with the new range and sees rows changed since the last opening.
    auto& q = *dtm().QryNmNcmov;
    q.Close();
    q.Params()
        .ParamByName(QStringLiteral("FECINIC"))
        .SetAsDateTime(rtl::encodeDate(2024, 3, fromDay));
    // The end is the midnight after the last day: for day 31 it is 1 April at 00:00. The whole
    // last day is then covered, evening included.
    q.Params()
        .ParamByName(QStringLiteral("FECFINA"))
        .SetAsDateTime(rtl::encodeDate(2024, 3, toDay) + 1);
    q.Open();
  }

  // Queries the movements afresh, so changes made to the tables between two calls are seen. Tests
  // that count requests or need another range call the steps themselves.
  void run(bool bases) {
    openMovements();
    dtm().gBoBasRete = bases;
    dtm().LLenarCDS();
  }

  // Walks from the first record each time, so calls don't depend on where the last one left off.
  // It does move the record set's cursor, which makes it fit for use after a build and not from a
  // hook during one.
  QString field(int record, const char* name) {
    db::TClientDataSet& cds = dtm().CdsPlano;
    cds.First();
    for (int i = 0; i < record; ++i)
      cds.Next();
    return cds.FieldByName(QString::fromLatin1(name)).AsString();
  }

  // Every field of the record, in the record's order.
  void expectRecord(int record, const Rec& r) {
    // The order of the pairs is checked as well as the values. Fields that no movement here fills
    // have their blanks written in the table; FEC_DESC is the exception and is an empty text.
    const std::pair<const char*, const char*> fields[] = {
        {"TIP_DOCU", "NM  "},    {"CON_DOCU", "12  "},    {"NUM_DOCU", kB8},
        {"FEC_PROC", r.fecProc}, {"COD_CUEN", r.codCuen}, {"CEN_UTIL", r.cenUtil},
        {"COD_TERC", r.codTerc}, {"DOC_SOPO", r.docSopo}, {"NUM_SOPO", r.numSopo},
        {"VEN_SOPO", r.venSopo}, {"NUM_CUOT", kB2},       {"FEC_EMIS", r.fecEmis},
        {"FEC_VENC", r.fecVenc}, {"FEC_DESC", ""},        {"VAL_DESC", kB17},
        {"POR_DESC", kB8},       {"CAM_REFE", kB16},      {"VAL_BASE", r.valBase},
        {"VAL_IVAA", kB17},      {"VAL_RETE", kB17},      {"FEC_TASA", kB10},
        {"VAL_DEBI", kB17},      {"VAL_CRED", kB17},      {"VAL_DEBL", r.valDebl},
        {"VAL_CREL", r.valCrel}, {"OBS_ERVA", r.obsErva}, {"CON_TABI", "1   "},
    };
    // Guards the loop below, which indexes 27 fields and 27 pairs. A failed ASSERT returns from
    // this helper and not from the test, so the caller goes on to its next record.
    ASSERT_EQ(dtm().CdsPlano.FieldCount(), 27);
    for (int i = 0; i < 27; ++i) {
      EXPECT_EQ(dtm().CdsPlano.Fields(i).FieldName(), QString::fromLatin1(fields[i].first));
      // Values are read as UTF-8 because the names contain accented letters; the comparison
      // includes leading and trailing blanks.
      EXPECT_EQ(field(record, fields[i].first), QString::fromUtf8(fields[i].second))
          << fields[i].first;
    }
  }

  // Counts since the last reset of the request log, by the name of the provider that was asked.
  int requests(const char* provider) {
    return module->requests.count(QString::fromLatin1(provider));
  }

  TDtmNmDalvo& dtm() { return module->dtm; }
  FormStandIn& form() { return module->form; }
  RecordedProgress& progress() { return module->form.progress; }

  // The module is built on this database, so it is declared after it and destroyed before it.
  // Being optional, it can wait until the constructor has filled the tables.
  TestDatabase db;
  std::optional<FormlessRun> module;
};

// Bases not carried: descriptions, natures, support documents and the base mark.
const Golden kWithoutBases[] = {
    {"DebitWithSupportDocumentInFirstSubaccount",
     {.day = 1,
      .cont = 1,
      .tip = "N",
      .conc = 10,
      .terc = 12345678,
      .cco = "ABC",
      .cuen = "51050601",
      .sub1 = "CC01",
      .sub2 = "XY",
      .nat = "D",
      .base = 0,
      .tran = 2.75,
      .obs = "NOMINA MARZO"},
     {"01/03/2024", "51050601        ", "             ABC", "0000000012345678", "CC01",
      "01-03-2024      ", "1 ", "01/03/2024", "08/03/2024", kB17, "              275", kB17,
      "SUELDO BASICO 2024-03                                           "}},
    {"CreditWithSupportDocumentInSecondSubaccountConceptOfAnotherCompany",
     {.day = 1,
      .cont = 1,
      .tip = "N",
      .conc = 11,
      .terc = std::nullopt,
      .cco = "",
      .cuen = "51050601",
      .sub1 = ".",
      .sub2 = "NC",
      .nat = "C",
      .base = 0,
      .tran = 7,
      .obs = "  OBSERVACION PROPIA"},
     {"01/03/2024", "51050601        ", kB16, "0000000000000000", "NC  ", "01-03-2024      ", "1 ",
      "01/03/2024", "08/03/2024", kB17, kB17, "              700",
      "OBSERVACION PROPIA 2024-03                                      "}},
    {"SocialSecurityFoundWithholdingMarkedOtherNature",
     {.day = 4,
      .cont = 2,
      .tip = "S",
      .conc = 70,
      .terc = 80012345.5,
      .cco = "CU-0001",
      .cuen = "23700501",
      .nat = "X",
      .base = 100,
      .tran = 12.5,
      .obs = "NO SE USA"},
     {"04/03/2024", "23700501        ", "         CU-0001", "00000080012345.5", kB4, kB16, kB2,
      kB10, kB10, kMark, kB17, kB17,
      "SEGURIDAD SOCIAL APORTES A EPS 2024-03                          "}},
    {"SocialSecurityNotFoundEmptyFirstSubaccountWithholdingWithoutAccountRow",
     {.day = 4,
      .cont = 3,
      .tip = "S",
      .conc = 71,
      .terc = 1001,
      .cco = "ABC",
      .cuen = "23700599",
      .sub1 = "",
      .sub2 = "FACT",
      .nat = "D",
      .base = 0,
      .tran = 0.05,
      .obs = "\tAPORTE SIN CUENTA\x1f"},
     {"04/03/2024", "23700599        ", "             ABC", "0000000000001001", kB4, kB16, kB2,
      kB10, kB10, kB17, "              005", kB17,
      "APORTE SIN CUENTA 2024-03                                       "}},
    {"ProvisionFoundLongSupportCodeLargeCreditNotWithholdingDespiteBase",
     {.day = 4,
      .cont = 4,
      .tip = "P",
      .conc = 5,
      .terc = 1002,
      .cco = "ABC",
      .cuen = "26100501",
      .sub1 = "FACTURA",
      .nat = "C",
      .base = 10,
      .tran = 1234567890123.45,
      .obs = "X"},
     {"04/03/2024", "26100501        ", "             ABC", "0000000000001002", "FACT",
      "04-03-2024      ", "1 ", "04/03/2024", "11/03/2024", kB17, kB17, "  123456789012345",
      "PROVISIONES PROVISIÓN DE CESANTÍAS 2024-03                      "}},
    {"ProvisionNotFound",
     {.day = 4,
      .cont = 1,
      .tip = "P",
      .conc = 6,
      .terc = 1003,
      .nat = "D",
      .tran = 1000000,
      .obs = "PROVISION SIN ENTIDAD"},
     {"04/03/2024", "51050601        ", "             ABC", "0000000000001003", kB4, kB16, kB2,
      kB10, kB10, kB17, "        100000000", kB17,
      "PROVISION SIN ENTIDAD 2024-03                                   "}},
    {"ParafiscalFoundCentsRoundedUp",
     {.day = 15,
      .cont = 1,
      .tip = "A",
      .conc = 6,
      .terc = 1004,
      .sub1 = "CC01",
      .nat = "C",
      .tran = 2.996,
      .obs = "Y"},
     {"15/03/2024", "51050601        ", "             ABC", "0000000000001004", "CC01",
      "15-03-2024      ", "1 ", "15/03/2024", "22/03/2024", kB17, kB17, "              300",
      "PARAFISCALES ICBF 2024-03                                       "}},
    {"ParafiscalNotFoundNegativeDebit",
     {.day = 15,
      .cont = 1,
      .tip = "A",
      .conc = 5,
      .terc = 1005,
      .nat = "D",
      .tran = -2.75,
      .obs = "APORTE SIN ENTIDAD"},
     {"15/03/2024", "51050601        ", "             ABC", "0000000000001005", kB4, kB16, kB2,
      kB10, kB10, kB17, "             -275", kB17,
      "APORTE SIN ENTIDAD 2024-03                                      "}},
    {"OtherKindKeepsItsOwnLongDescription",
     {.day = 15,
      .cont = 1,
      .tip = "O",
      .conc = 10,
      .terc = 1006,
      .nat = "D",
      .tran = 1,
      .obs = "DESCRIPCION PROPIA DEL MOVIMIENTO QUE SUPERA EL ANCHO DEL CAMPO DE SALIDA"},
     {"15/03/2024", "51050601        ", "             ABC", "0000000000001006", kB4, kB16, kB2,
      kB10, kB10, kB17, "              100", kB17,
      "DESCRIPCION PROPIA DEL MOVIMIENTO QUE SUPERA EL ANCHO DEL CAMPO "}},
    {"SixtyCharacterDescriptionDueDateOverHolidays",
     {.day = 22,
      .cont = 1,
      .tip = "N",
      .conc = 12,
      .terc = 1007,
      .sub1 = "CC01",
      .nat = "D",
      .tran = 3,
      .obs = "  LIQUIDACION DE PRESTACIONES SOCIALES DEL PERIODO DE MARZO 01"},
     {"22/03/2024", "51050601        ", "             ABC", "0000000000001007", "CC01",
      "22-03-2024      ", "1 ", "22/03/2024", "03/04/2024", kB17, "              300", kB17,
      "LIQUIDACION DE PRESTACIONES SOCIALES DEL PERIODO DE MARZO 01 202"}},
    {"SocialSecurityLongAccentedNameLongAccountWithholdingNotMarked",
     {.day = 22,
      .cont = 5,
      .tip = "S",
      .conc = 72,
      .terc = 1008,
      .cuen = "28150501000000999",
      .nat = "C",
      .tran = 4,
      .obs = "Z"},
     {"22/03/2024", "2815050100000099", "             ABC", "0000000000001008", kB4, kB16, kB2,
      kB10, kB10, kB17, kB17, "              400",
      "SEGURIDAD SOCIAL APORTES DE PENSIÓN AL FONDO DE SOLIDARIDAD AÑO "}},
    {"LongProfitCentreWithholdingMarked",
     {.day = 22,
      .cont = 2,
      .tip = "S",
      .conc = 73,
      .terc = 1009,
      .cco = "CENTRO DE UTILIDAD NORTE",
      .cuen = "23700501",
      .nat = "D",
      .tran = 5,
      .obs = "Z"},
     {"22/03/2024", "23700501        ", "CENTRO DE UTILID", "0000000000001009", kB4, kB16, kB2,
      kB10, kB10, kMark, "              500", kB17,
      "SEGURIDAD SOCIAL APORTES A EPS 2024-03                          "}},
    {"WithholdingOfTheSecondParametersMarked",
     {.day = 22,
      .cont = 2,
      .tip = "S",
      .conc = 74,
      .terc = 1010,
      .cuen = "23700501",
      .nat = "D",
      .tran = 6,
      .obs = "Z"},
     {"22/03/2024", "23700501        ", "             ABC", "0000000000001010", kB4, kB16, kB2,
      kB10, kB10, kMark, "              600", kB17,
      "SEGURIDAD SOCIAL APORTES A EPS 2024-03                          "}},
    {"OtherConceptOfTheParametersNotWithholding",
     {.day = 22,
      .cont = 2,
      .tip = "S",
      .conc = 76,
      .terc = 1011,
      .cuen = "23700501",
      .nat = "D",
      .tran = 7,
      .obs = "Z"},
     {"22/03/2024", "23700501        ", "             ABC", "0000000000001011", kB4, kB16, kB2,
      kB10, kB10, kB17, "              700", kB17,
      "SEGURIDAD SOCIAL APORTES A EPS 2024-03                          "}},
    {"RetentionConceptMarked",
     {.day = 22,
      .cont = 2,
      .tip = "S",
      .conc = 71,
      .terc = 1012,
      .cuen = "23700501",
      .nat = "D",
      .tran = 8,
      .obs = "Z"},
     {"22/03/2024", "23700501        ", "             ABC", "0000000000001012", kB4, kB16, kB2,
      kB10, kB10, kMark, "              800", kB17,
      "SEGURIDAD SOCIAL APORTES A EPS 2024-03                          "}},
    {"SameAccountOtherAccountingCodeNotMarked",
     {.day = 22,
      .cont = 6,
      .tip = "S",
      .conc = 70,
      .terc = 1013,
      .cuen = "23700501",
      .nat = "D",
      .tran = 9,
      .obs = "Z"},
     {"22/03/2024", "23700501        ", "             ABC", "0000000000001013", kB4, kB16, kB2,
      kB10, kB10, kB17, "              900", kB17,
      "SEGURIDAD SOCIAL APORTES A EPS 2024-03                          "}},
    {"FixedIncomeRetentionMarked",
     {.day = 22,
      .cont = 2,
      .tip = "S",
      .conc = 72,
      .terc = 1014,
      .cuen = "23700501",
      .nat = "D",
      .tran = 10,
      .obs = "Z"},
     {"22/03/2024", "23700501        ", "             ABC", "0000000000001014", kB4, kB16, kB2,
      kB10, kB10, kMark, "             1000", kB17,
      "SEGURIDAD SOCIAL APORTES A EPS 2024-03                          "}},
};

// One run builds all the cases, so values carried from one movement to the next are tested too:
// the nature "X" follows a credit and must still leave both amounts blank. The descriptions show
// the rule for the last field: text without surrounding blanks, then a blank and the month, padded
// or cut to 64. A text of 60 characters leaves room for " 202".
TEST_F(LLenarCDSTest, RecordsWithoutBases) {
  for (const Golden& g : kWithoutBases)
    movement(g.mov);
  run(false);
  // Stops the test on a wrong count, since field() would otherwise step past the end and compare
  // against the wrong record.
  ASSERT_EQ(dtm().CdsPlano.RecordCount(), static_cast<int>(std::size(kWithoutBases)));
  for (int i = 0; i < static_cast<int>(std::size(kWithoutBases)); ++i) {
    SCOPED_TRACE(kWithoutBases[i].name);
    expectRecord(i, kWithoutBases[i].rec);
  }
}

// Bases carried: the employee's accumulations of the concept in the form's date range decide.
Rec baseRecord(const char* codTerc, const char* valBase, const char* valDebl) {
  // Holds what the base cases have in common: no support document, and a debit. The third party,
  // the base and the debit are left to the case.
  return {"25/03/2024",
          "23650501        ",
          "             ABC",
          codTerc,
          kB4,
          kB16,
          kB2,
          kB10,
          kB10,
          valBase,
          valDebl,
          kB17,
          "BASE 2024-03                                                    "};
}

// Accounting code 7 with this account carries bases, and kind "O" keeps its own observation as the
// description. What is left to decide the base is the concept, the two values and the
// accumulations.
Mov baseMovement(int conc, double terc, double base, double tran) {
  return {.day = 25,
          .cont = 7,
          .tip = "O",
          .conc = conc,
          .terc = terc,
          .cuen = "23650501",
          .nat = "D",
          .base = base,
          .tran = tran,
          .obs = "BASE"};
}

// The expected bases follow this rule. With fewer than two accumulations in range the base itself
// is written, even zero as 000. With two or more, the newest of kind "D", or the newest of all if
// there is none, is compared with the movement's value. If they differ, the mark is written, or a
// blank for the negative base. If they are equal, the base is written, with a blank for the zero
// base. A lower-case "d" doesn't count as "D".
const BaseCase kWithBases[] = {
    {"NotWithholding",
     baseMovement(10, 2001, 5, 5),
     {{3, 5, "N", 5}, {3, 20, "D", 5}},
     baseRecord("0000000000002001", kB17, "              500")},
    {"NoAccumulationInRangeCompanyConceptOrEmployee",
     baseMovement(71, 2002, 1500.5, 10),
     {{2, 28, "N", 99},
      {4, 1, "N", 99},
      {.month = 3, .day = 10, .kind = "N", .value = 99, .company = 2},
      {.month = 3, .day = 11, .kind = "N", .value = 99, .company = 2},
      {.month = 3, .day = 10, .kind = "N", .value = 99, .conc = 72},
      {.month = 3, .day = 11, .kind = "N", .value = 99, .conc = 72},
      {.month = 3, .day = 10, .kind = "N", .value = 99, .employee = 2099},
      {.month = 3, .day = 11, .kind = "N", .value = 99, .employee = 2099}},
     baseRecord("0000000000002002", "           150050", "             1000")},
    {"OneAccumulationZeroBase",
     baseMovement(72, 2003, 0, 10),
     {{3, 10, "N", 99}},
     baseRecord("0000000000002003", "              000", "             1000")},
    {"NewestOfKindDEqualZeroBase",
     baseMovement(73, 2004, 0, 20),
     {{3, 5, "N", 7}, {3, 20, "D", 20}},
     baseRecord("0000000000002004", kB17, "             2000")},
    {"NewestOfKindDEqualPositiveBase",
     baseMovement(73, 2005, 3.5, 20),
     {{3, 5, "N", 7}, {3, 20, "D", 20}},
     baseRecord("0000000000002005", "              350", "             2000")},
    {"OlderOfKindDDifferentPositiveBase",
     baseMovement(74, 2006, 3.5, 20),
     {{3, 5, "D", 19}, {3, 20, "N", 20}},
     baseRecord("0000000000002006", kMark, "             2000")},
    {"OlderOfKindDDifferentNegativeBase",
     baseMovement(74, 2007, -1, 20),
     {{3, 5, "D", 19}, {3, 20, "N", 20}},
     baseRecord("0000000000002007", kB17, "             2000")},
    {"NoKindDNewestEqualNegativeBase",
     baseMovement(70, 2008, -2.75, 30),
     {{3, 5, "d", 30}, {3, 20, "N", 30}},
     baseRecord("0000000000002008", "             -275", "             3000")},
    {"NoKindDNewestDifferentZeroBase",
     baseMovement(70, 2009, 0, 30),
     {{3, 5, "N", 30}, {3, 20, "N", 31}},
     baseRecord("0000000000002009", kMark, "             3000")},
    {"FirstOfKindDDecidesNewestDiffers",
     baseMovement(71, 2010, 8, 40),
     {{3, 5, "N", 40}, {3, 15, "D", 40}, {3, 25, "D", 41}},
     baseRecord("0000000000002010", kMark, "             4000")},
    // The range is the form's whole days: the last day's evening is in it, the next midnight not.
    {"TheLastDaysEveningIsInTheRange",
     baseMovement(72, 2012, 4.5, 10),
     {{3, 5, "N", 10},
      {.month = 3, .day = 31, .kind = "N", .value = 11, .hour = 18},
      {4, 1, "D", 10}},
     baseRecord("0000000000002012", kMark, "             1000")},
    {"FirstOfKindDDecidesNewestOfAnotherKind",
     baseMovement(71, 2011, 8, 40),
     {{3, 5, "D", 2}, {3, 15, "D", 40}, {3, 25, "N", 1}},
     baseRecord("0000000000002011", "              800", "             4000")},
};

// Rows that must be ignored come in pairs, two for each of company, concept, employee and range.
// Reading either pair would give two accumulations of 99 against a value of 10 and turn the
// expected 150050 into the mark. In the evening case the newest in range is 11 against 10, hence
// the mark; losing that row, or reading the one of 1 April, would give 450.
TEST_F(LLenarCDSTest, RecordsWithBases) {
  for (const BaseCase& c : kWithBases) {
    movement(c.mov);
    // All accumulations go in before the run, next to those of the other cases; the third party in
    // each movement tells them apart.
    for (const Acum& a : c.acums)
      accumulation(c.mov, a);
  }
  run(true);
  ASSERT_EQ(dtm().CdsPlano.RecordCount(), static_cast<int>(std::size(kWithBases)));
  for (int i = 0; i < static_cast<int>(std::size(kWithBases)); ++i) {
    SCOPED_TRACE(kWithBases[i].name);
    expectRecord(i, kWithBases[i].rec);
  }
}

// The accumulations are read over the range the movements were queried with, whatever the form's
// edits show by then: an accumulation of April would make the base a mark.
TEST_F(LLenarCDSTest, AccumulationsFollowTheQueriedRangeNotTheEdits) {
  // The account of this movement has no row in the chart of accounts, yet the base is written, so
  // with bases carried it isn't the account that decides. March holds a single accumulation, so
  // the base of 3.5 goes out as 350; the one of 999 in April would be a second and differing one.
  const Mov m{.conc = 71, .base = 3.5, .tran = 1};
  movement(m);
  accumulation(m, {3, 10, "N", 1});
  accumulation(m, {4, 10, "D", 999});
  run(true);
  ASSERT_EQ(dtm().CdsPlano.RecordCount(), 1);
  EXPECT_EQ(field(0, "VAL_BASE"), QStringLiteral("              350"));
  EXPECT_EQ(requests("DtsPNmAcumu"), 1);
}

// Dates are written by their day, whatever the time of the movement: the first and the last
// moment of a day and the next midnight each carry their own day's texts.
TEST_F(LLenarCDSTest, DateTextsFollowTheDayNotTheTime) {
  // Midnight, 09:30 and 23:59:59 of the same day, in ascending order like the records that are
  // read back.
  for (int seconds : {0, 9 * 3600 + 1800, 86399})
    movement({.day = 5, .sub1 = "CC01", .seconds = seconds});
  movement({.day = 6, .sub1 = "CC01"});
  run(false);
  ASSERT_EQ(dtm().CdsPlano.RecordCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QString day = i < 3 ? QStringLiteral("05") : QStringLiteral("06");
    EXPECT_EQ(field(i, "FEC_PROC"), day + QStringLiteral("/03/2024"));
    EXPECT_EQ(field(i, "NUM_SOPO"), day + QStringLiteral("-03-2024      "));
    EXPECT_EQ(field(i, "FEC_EMIS"), day + QStringLiteral("/03/2024"));
    // The blank after the month is part of the check: neither the day nor the time may follow it.
    EXPECT_TRUE(field(i, "OBS_ERVA").startsWith(QStringLiteral("SUELDO BASICO 2024-03 ")));
  }
}

// The user's date separator goes into the dates with slashes, never into the hyphenated ones.
TEST_F(LLenarCDSTest, DateSeparatorOfTheUser) {
  movement({.day = 1, .sub1 = "CC01"});
  // The format settings are shared by the whole process, so they are put back before the checks.
  // The records already hold their texts by then, and reading them afterwards still shows the
  // dots.
  rtl::FormatSettings saved = rtl::formatSettings();
  rtl::formatSettings().dateSeparator = QLatin1Char('.');
  run(false);
  rtl::formatSettings() = saved;
  EXPECT_EQ(field(0, "FEC_PROC"), QStringLiteral("01.03.2024"));
  EXPECT_EQ(field(0, "NUM_SOPO"), QStringLiteral("01-03-2024      "));
  EXPECT_EQ(field(0, "FEC_EMIS"), QStringLiteral("01.03.2024"));
  EXPECT_EQ(field(0, "FEC_VENC"), QStringLiteral("08.03.2024"));
  EXPECT_EQ(field(0, "OBS_ERVA").left(20), QStringLiteral("SUELDO BASICO 2024-0"));
}

TEST(AmountText, WholeUnitsAndTwoDigitsOfHundredths) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.75, "275"},
      {7, "700"},
      {0.05, "005"},
      {0, "000"},
      {0.994, "099"},
      {2.996, "300"},
      {9.999, "1000"},
      {-2.75, "-275"},
      {-0.05, "-005"},
      {-2.996, "-300"},
      {4294967296.5, "429496729650"},
      {1234567890123.45, "123456789012345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(amountText(c.value), QString::fromLatin1(c.text)) << c.value;
}

// What the 17 columns of an amount can hold keeps its text; anything else has none.
TEST(AmountText, WithinAWidthOnlyNumbersWhoseTextFits) {
  // Width alone isn't the limit. 99999999999999.5 would need just 16 digits, but it lies beyond
  // 2^53 cents, where neighbouring cents can share one double. 1e15 fails on both counts, as its
  // text would have 18 characters. Infinities and NaN have no text either.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text; // null: none
  } cases[] = {
      {2.75, "275"},
      {12345678901234.56, "1234567890123456"},
      {-12345678901234.56, "-1234567890123456"},
      {-10000000000000.5, "-1000000000000050"},
      // Up to 2^53 cents, where a double still holds every cent.
      {90071992547409.92, "9007199254740992"},
      {-90071992547409.92, "-9007199254740992"}, // 17 characters, the widest
      {90071992547409.94, nullptr},
      {99999999999999.99, nullptr}, // would be written 9999999999999998
      {99999999999999.5, nullptr},
      {100000000000000.5, nullptr},
      {1e15, nullptr},
      {1e17, nullptr},
      {1e300, nullptr},
      {inf, nullptr},
      {-inf, nullptr},
      {std::numeric_limits<double>::quiet_NaN(), nullptr},
  };
  // A null text in the table stands for an empty result, which is compared as such and not as an
  // empty string.
  for (const auto& c : cases) {
    const std::optional<QString> text = amountTextWithin(c.value, 17);
    if (c.text)
      EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.value;
    else
      EXPECT_EQ(text, std::nullopt) << c.value;
  }
}

// This is the text before padding: the record fills it with zeros on the left to 16 characters, so
// 80012345.5 becomes 00000080012345.5 and a missing third party sixteen zeros. An unassigned value
// and a null both give an empty text.
TEST(AmountText, ThirdPartyAsGeneralDecimalText) {
  EXPECT_EQ(thirdPartyText(Variant::real(12345678)), QStringLiteral("12345678"));
  EXPECT_EQ(thirdPartyText(Variant::real(0)), QStringLiteral("0"));
  EXPECT_EQ(thirdPartyText(Variant::real(123.5)), QStringLiteral("123.5"));
  EXPECT_EQ(thirdPartyText(Variant()), QString());
  EXPECT_EQ(thirdPartyText(Variant::null()), QString());
  rtl::FormatSettings saved = rtl::formatSettings();
  // The decimal separator comes from the shared format settings, so it is changed for one check
  // and put back afterwards for the tests that follow.
  rtl::formatSettings().decimalSeparator = QLatin1Char(',');
  EXPECT_EQ(thirdPartyText(Variant::real(123.5)), QStringLiteral("123,5"));
  rtl::formatSettings() = saved;
}

// No movements: the window counts none and ends, the record set of an earlier run is emptied.
TEST_F(LLenarCDSTest, NoMovements) {
  // A first run leaves one record behind; without it an empty result would not show that the
  // record set had been cleared.
  movement({.day = 1});
  run(false);
  ASSERT_EQ(dtm().CdsPlano.RecordCount(), 1);
  openMovements(20, 31);
  // Reset after the movements are queried, so that the query itself isn't counted and the total of
  // zero belongs to the build.
  module->requests.reset();
  ASSERT_EQ(dtm().QryNmNcmov->RecordCount(), 0);
  dtm().LLenarCDS();
  EXPECT_EQ(dtm().CdsPlano.RecordCount(), 0);
  EXPECT_EQ(requests("DtsPNcmco"), 0);
  EXPECT_EQ(module->requests.total(), 0);
  EXPECT_EQ(progress().itemsDone, 0);
  EXPECT_EQ(progress().total, 0);
  EXPECT_TRUE(progress().finished);
}

// What the progress window is told while the first movement is built, and at the end of the run.
TEST_F(LLenarCDSTest, ProgressWindowTexts) {
  for (int day = 1; day <= 3; ++day)
    movement({.day = day});
  QString first, message;
  // Starts at a value the window can't show, so a hook that is never reached makes the test fail.
  int firstCount = -1;
  int opened = 0;
  // The base indicator is opened once for each movement, before the window names that movement. At
  // the second opening the window therefore still shows what it was told for the first, and the
  // texts have to be copied here because later movements overwrite them.
  dtm().QryNcmco->AfterOpen = [&](db::TDataSet&) {
    if (++opened == 2) { // the second movement has not been named yet
      first = progress().currentItem;
      firstCount = progress().itemsDone;
      message = progress().messages.value(progress().messages.size() - 1);
    }
  };
  run(false);
  EXPECT_EQ(first, QStringLiteral("Registro No: 1 / 3"));
  EXPECT_EQ(firstCount, 1);
  EXPECT_EQ(progress().total, 3);
  EXPECT_EQ(message, QStringLiteral("Procesando plano contable."));
  EXPECT_EQ(progress().currentItem, QStringLiteral("Registro No: 3 / 3"));
  EXPECT_EQ(progress().itemsDone, 3);
  EXPECT_TRUE(progress().finished);
}

// A click on "Detener Proceso" while the third of ten movements is built: that movement is
// completed and posted, the run ends normally and the window is finalised.
TEST_F(LLenarCDSTest, StopDuringTheThirdMovement) {
  // Each movement has its own account, so the account in the last record tells which movement it
  // came from.
  const char* accounts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  for (const char* account : accounts)
    movement({.day = 2, .cuen = account});
  int opened = 0;
  dtm().QryNcmco->AfterOpen = [&](db::TDataSet&) {
    // The flag is set in the middle of a movement, and the build looks at it between movements.
    // The third record is therefore complete, down to its last field, and the base indicator isn't
    // opened a fourth time.
    if (++opened == 3)
      progress().stopped = true;
  };
  EXPECT_NO_THROW(run(false));
  ASSERT_EQ(dtm().CdsPlano.RecordCount(), 3);
  EXPECT_EQ(field(2, "COD_CUEN"), QStringLiteral("3               "));
  EXPECT_EQ(field(2, "CON_TABI"), QStringLiteral("1   "));
  EXPECT_EQ(opened, 3);
  // The cursor moves on before the stop takes effect, so it rests on movement 4 while three
  // records exist.
  EXPECT_EQ(dtm().QryNmNcmov->RecNo(), 4); // the first movement not processed
  EXPECT_FALSE(progress().ContinuarProceso());
  EXPECT_TRUE(progress().finished);
}

// The total is the full count of movements, past what 16 bits hold; a stop after the first
// keeps the run short.
TEST_F(LLenarCDSTest, TotalAbove65535) {
  // The rows are generated inside the database, which avoids 70000 separate inserts. A 16-bit
  // count would show 4464, which is 70000 less 65536.
  db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, COD_CONC, COD_CUEN, "
                         "SUB_CUE1, SUB_CUE2, NAT_TRAN, VAL_TRAN, EST_MOVI) "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 70000) SELECT 1, :F, 'N', 10, '5105', '.', '.', 'D', 1, 'P' "
                         "FROM n"),
          {dt(2024, 3, 5)});
  // Stops at the opening for the first movement, so one record is built while the total still
  // covers them all.
  dtm().QryNcmco->AfterOpen = [&](db::TDataSet&) { progress().stopped = true; };
  run(false);
  EXPECT_EQ(dtm().CdsPlano.RecordCount(), 1);
  EXPECT_EQ(progress().currentItem, QStringLiteral("Registro No: 1 / 70000"));
  EXPECT_EQ(progress().itemsDone, 1);
  EXPECT_EQ(progress().total, 70000);
}

// The server is asked only what changes: the base indicator for every movement, names when the
// concept or the account changes, accumulations for withholding concepts, the calendar once per
// base date, and nothing else. Within the run's snapshot a request asked twice is answered from
// memory from then on: the base indicator of the two accounts reaches the server four times.
TEST_F(LLenarCDSTest, RequestsPerMovement) {
  // The comment on each line names what that movement asks for beyond the base indicator. The
  // calendar depends on the support document: the sixth movement has a new day but no document, so
  // the date of day 15 is first needed by the seventh.
  const Mov movements[] = {
      {.day = 1, .conc = 10, .cuen = "X", .sub1 = "CC01"},
      {.day = 1, .conc = 10, .cuen = "X", .sub1 = "CC01"},  // due date of day 1 known
      {.day = 4, .conc = 71, .cuen = "X", .sub1 = "CC01"},  // concept, accumulations, calendar
      {.day = 4, .conc = 71, .cuen = "Y"},                  // account, accumulations
      {.day = 4, .conc = 10, .cuen = "Y"},                  // concept
      {.day = 15, .conc = 10, .cuen = "Y"},                 // nothing but the base indicator
      {.day = 15, .conc = 72, .cuen = "X", .sub1 = "CC01"}, // all but the base indicator change
  };
  for (const Mov& m : movements)
    movement(m);
  // Queried before the counters are reset, and LLenarCDS is called directly, because run() would
  // query the movements again and add to the total.
  openMovements();
  module->requests.reset();
  dtm().gBoBasRete = true;
  dtm().LLenarCDS();
  // The accounts come as X X X Y Y Y X. The first two requests for X and the first two for Y reach
  // the server, and the other three are answered from memory.
  EXPECT_EQ(requests("DtsPNcmco"), 4);
  EXPECT_EQ(requests("DtsPNmConce"), 4);
  EXPECT_EQ(requests("DtsPNmNcmco"), 3);
  // The third and fourth movements ask for the same employee and concept, and both requests still
  // reach the server because memory answers from the third one on. The seventh asks for concept
  // 72.
  EXPECT_EQ(requests("DtsPNmAcumu"), 3);
  EXPECT_EQ(requests("DtsPGeneral"), 3);
  EXPECT_EQ(module->requests.total(), 17);

  // A second run asks the calendar again, and the server what the first run's snapshot knew; the
  // names stay open with the last movement's values.
  module->requests.reset();
  dtm().LLenarCDS();
  EXPECT_EQ(requests("DtsPNcmco"), 4);
  EXPECT_EQ(requests("DtsPNmConce"), 4);
  // One fewer than before: account X is still open from the last movement, and the second run
  // begins with X, so just the changes to Y and back to X are asked. The concept left open is 72
  // and the run begins with 10, so no concept request is saved.
  EXPECT_EQ(requests("DtsPNmNcmco"), 2);
  EXPECT_EQ(requests("DtsPNmAcumu"), 3);
  EXPECT_EQ(requests("DtsPGeneral"), 3);
  EXPECT_EQ(module->requests.total(), 16);
  EXPECT_EQ(field(1, "FEC_VENC"), QStringLiteral("08/03/2024"));
  EXPECT_EQ(field(2, "FEC_VENC"), QStringLiteral("11/03/2024"));
  EXPECT_EQ(field(6, "FEC_VENC"), QStringLiteral("22/03/2024"));
}

// The calendar is asked again in every run: a change between runs is seen.
TEST_F(LLenarCDSTest, DueDatesAreNotKeptFromAnEarlierRun) {
  movement({.day = 1, .sub1 = "CC01"});
  run(false);
  EXPECT_EQ(field(0, "FEC_VENC"), QStringLiteral("08/03/2024"));
  // With 4 March no longer a business day, the five days after 1 March are 5, 6, 7, 8 and 11,
  // which moves the due date from the 8th to the 11th.
  db.exec(QStringLiteral("UPDATE GN_CALEN SET TIP_DIAS = 'F' WHERE FEC_CALE = :F"),
          {dt(2024, 3, 4)});
  run(false);
  EXPECT_EQ(field(0, "FEC_VENC"), QStringLiteral("11/03/2024"));
}

// A run finds each concept, provision, parafiscal and account name once, and reads the
// withholding concepts once: a set-up changed between two runs is seen by the second, and within
// a run every movement of a code gets the name the first one found.
TEST_F(LLenarCDSTest, NamesAndWithholdingConceptsAreNotKeptFromAnEarlierRun) {
  const Mov provision{.day = 4, .cont = 4, .tip = "P", .conc = 5, .cuen = "26100501"};
  const Mov parafiscal{.day = 4, .tip = "A", .conc = 6};
  const Mov account{.day = 4, .cont = 2, .tip = "S", .conc = 70, .cuen = "23700501"};
  const Mov withholding{.day = 4, .cont = 7, .conc = 71, .cuen = "23650501"};
  // The provision and the account come back as records 4 and 5, after movements of other kinds, so
  // the names found for records 0 and 2 have to survive in between.
  for (const Mov& m : {provision, parafiscal, account, withholding, provision, account})
    movement(m);
  const auto expectRun = [&](const char* provisionName, const char* parafiscalName,
                             const char* accountName, const char* concept71, const char* base71) {
    // Pads to the 64 characters of the field. The texts used here are shorter, so none is cut.
    const auto obs = [](const QString& text) { return text.leftJustified(64); };
    for (int record : {0, 4})
      EXPECT_EQ(field(record, "OBS_ERVA"), obs(QString::fromUtf8(provisionName) + " 2024-03"));
    EXPECT_EQ(field(1, "OBS_ERVA"), obs(QString::fromUtf8(parafiscalName) + " 2024-03"));
    for (int record : {2, 5})
      EXPECT_EQ(field(record, "OBS_ERVA"), obs(QString::fromUtf8(accountName) + " 2024-03"));
    EXPECT_EQ(field(3, "OBS_ERVA"), obs(QString::fromUtf8(concept71) + " 2024-03"));
    EXPECT_EQ(field(3, "VAL_BASE"), QString::fromLatin1(base71));
  };
  // Gives company 1 a name for concept 71, which the fixture leaves without one; the observation
  // would be used otherwise.
  conceptName(1, 71, "RETENCION");
  run(false);
  expectRun("PROVISIONES PROVISIÓN DE CESANTÍAS", "PARAFISCALES ICBF",
            "SEGURIDAD SOCIAL APORTES A EPS", "RETENCION", kMark);

  db.exec(QStringLiteral("UPDATE NM_BEPRO SET NOM_PROV = NOM_PROV || ' 2' WHERE COD_EMPR = 1"));
  db.exec(QStringLiteral("UPDATE NM_NCMCO SET NOM_CUEN = 'APORTES A SALUD' WHERE COD_EMPR = 1 "
                         "AND COD_CUEN = '23700501'"));
  db.exec(QStringLiteral("UPDATE NM_CONCE SET NOM_CONC = 'RETENCION EN LA FUENTE' WHERE "
                         "COD_EMPR = 1 AND COD_CONC = 71"));
  // Concept 71 stops being a withholding one, so record 3 changes from the mark to a blank base.
  db.exec(QStringLiteral("UPDATE NM_PARCO SET cod_rete = 79 WHERE cod_empr = 1"));
  // The parameter queries stay open from one run to the next, so without closing them the second
  // run would go on reading the old rows.
  for (SClientDataSet* q : {dtm().QryNmParco, dtm().QryNmBepro, dtm().QryNmPadef})
    q->Close(); // as a change of company reopens them
  module->openCompanyParameters();
  run(false);
  expectRun("PROVISIONES PROVISIÓN DE CESANTÍAS 2", "PARAFISCALES ICBF 2",
            "SEGURIDAD SOCIAL APORTES A SALUD", "RETENCION EN LA FUENTE", kB17);
}

// An error ends the build at once: the two records posted before stay, the third is not posted,
// and the window is not finalised.
struct ErrorCase {
  const char* name;
  // Whether the run carries bases: the case without the accumulation table needs it, as
  // accumulations aren't read otherwise.
  bool bases;
  // Called after the movements are inserted and before they are queried, so it may change a
  // movement as well as drop a table.
  std::function<void(TestDatabase&, TDtmNmDalvo&)> breakIt;
  // Compared without regard to case. For a dropped table it is just the table's name; for the
  // errors the build raises itself it is the sentence shown to the user.
  const char* message; // part of the error's message
};

// GoogleTest finds this by its argument's type and prints the case's name; without it the
// parameter would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class LLenarCDSErrorTest : public LLenarCDSTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LLenarCDSErrorTest, EndsTheBuildAtOnce) {
  // The first two movements are alike and need neither accumulations nor the calendar. The third
  // is the first to use concept 71, account Y and a support document, so each fault shows up there
  // and not earlier.
  movement({.day = 1, .conc = 10, .cuen = "X"});
  movement({.day = 1, .conc = 10, .cuen = "X"});
  movement({.day = 4, .conc = 71, .cuen = "Y", .sub1 = "CC01"});
  GetParam().breakIt(db, dtm());
  openMovements();
  dtm().gBoBasRete = GetParam().bases;
  // Caught by hand and not with EXPECT_THROW, because the message is checked too. If nothing is
  // thrown, FAIL ends the test here.
  try {
    dtm().LLenarCDS();
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message), Qt::CaseInsensitive))
        << e.message().toStdString();
  }
  EXPECT_EQ(dtm().CdsPlano.RecordCount(), 2);
  // The third movement had been named before the error, so the window stays on it with the message
  // of the build in progress.
  EXPECT_EQ(progress().currentItem, QStringLiteral("Registro No: 3 / 3"));
  EXPECT_EQ(progress().messages.value(progress().messages.size() - 1),
            QStringLiteral("Procesando plano contable."));
  EXPECT_FALSE(progress().finished);
}

// The record left unposted by an error does not reach the next run.
TEST_F(LLenarCDSTest, TheRunAfterAnErrorStartsAfresh) {
  movement({.day = 1, .conc = 10, .cuen = "X"});
  // 1e300 doesn't fit the 17 columns of an amount, so the error comes while this record is being
  // filled.
  movement({.day = 4, .conc = 71, .cuen = "Y", .tran = 1e300});
  EXPECT_THROW(run(true), rtl::Exception);
  EXPECT_EQ(dtm().CdsPlano.RecordCount(), 1);
  db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 1 WHERE COD_CUEN = 'Y'"));
  run(true);
  ASSERT_EQ(dtm().CdsPlano.RecordCount(), 2);
  // Browse means that no record is left half inserted from the failed run.
  EXPECT_EQ(dtm().CdsPlano.State(), db::DataSetState::Browse);
  EXPECT_EQ(field(0, "COD_CUEN"), QStringLiteral("X               "));
  EXPECT_EQ(field(1, "COD_CUEN"), QStringLiteral("Y               "));
  // Concept 71 is a withholding one and the movement has no accumulations, so its base of zero is
  // written as an amount and not left blank.
  EXPECT_EQ(field(1, "VAL_BASE"), QStringLiteral("              000"));
}

const ErrorCase kErrors[] = {
    {"ConceptTableMissing", false, // the first two movements reuse the concept left open
     [](TestDatabase& db, TDtmNmDalvo& dtm) {
       // Opens concept 10 before its table is dropped. The first two movements find the concept
       // already open and don't ask again; the third needs 71 and runs into the missing table.
       AbrirConsulta(*dtm.QryNmConce, {Variant::int16(1), Variant::int16(10)});
       db.exec(QStringLiteral("DROP TABLE NM_CONCE"));
     },
     "NM_CONCE"},
    {"AccumulationTableMissing", true,
     [](TestDatabase& db, TDtmNmDalvo&) { db.exec(QStringLiteral("DROP TABLE NM_ACUMU")); },
     "NM_ACUMU"},
    {"CalendarTableMissing", false,
     [](TestDatabase& db, TDtmNmDalvo&) { db.exec(QStringLiteral("DROP TABLE GN_CALEN")); },
     "GN_CALEN"},
    {"CalendarEndsBeforeTheDueDate", false,
     [](TestDatabase& db, TDtmNmDalvo&) {
       // After 4 March the calendar keeps 5, 6 and 7 March, the three days of five that the
       // message reports. Its last date, 24 March, is 20 days after the movement.
       db.exec(QStringLiteral("DELETE FROM GN_CALEN WHERE FEC_CALE > :F"), {dt(2024, 3, 7)});
     },
     "El calendario de días hábiles de la empresa 1 tiene 3 de los 5 días hábiles que siguen al "
     "04/03/2024 (hasta el 24/03/2024): complete el calendario."},
    {"AmountBeyondExactCents", false,
     [](TestDatabase& db, TDtmNmDalvo&) {
       // At this size doubles lie 1/64 apart, and the nearest to .99 is .984375, so the message
       // shows 99999999999999.98. The amount is beyond 2^53 cents and is refused even though its
       // digits would fit.
       db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 99999999999999.99 WHERE COD_CUEN = "
                              "'Y'"));
     },
     "El plano no puede llevar el valor 99999999999999.98 en VAL_DEBL: movimiento del 04/03/2024, "
     "cuenta Y, tercero 1000."},
    {"ThirdPartyInfinite", false,
     [](TestDatabase& db, TDtmNmDalvo&) {
       // Infinity is bound as a parameter, as the statement's text has no plain way to write it.
       // The field is named COD_TERC because the third party fails and not the amount.
       db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_TERC = :T WHERE COD_CUEN = 'Y'"),
               {Variant::real(std::numeric_limits<double>::infinity())});
     },
     "El plano no puede llevar el valor inf en COD_TERC: movimiento del 04/03/2024, cuenta Y, "
     "tercero inf."},
};

// Each case's name becomes part of its test's name, so it has to be unique and made of letters and
// digits alone.
INSTANTIATE_TEST_SUITE_P(Cases, LLenarCDSErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
