// Opening parameterised datasets through the real server: how each value is assigned, the
// check of inputs left without a value, and the reuse of an open dataset whose values repeat.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "generation/DNmDalvo.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"
#include "tests/support/LoadedModule.h"
#include "ui/UNmDalvo.h"
#include "util/AbrirConsulta.h"

using db::FieldType;
using db::ParamType;
using rtl::Variant;
using rtl::VarKind;

namespace {

// Every test runs once per engine, each time on a new database with a newly loaded form.
class AbrirConsultaTest : public ::testing::TestWithParam<Engine> {
protected:
  AbrirConsultaTest() {
    db.addCompany(1);
    db.addCompany(2);
    // Company 1 gets three entities and company 2 one, so the row count tells which company was
    // opened. Code 2 goes in before code 1, so insertion order would not put a row with code 1
    // first, as a later test expects.
    entity(1, "A", 2);
    entity(1, "A", 1);
    entity(1, "B", 1);
    entity(2, "A", 7);
    // The module is loaded after the rows exist, because loading already opens datasets on them.
    module.emplace(db);
  }

  void entity(int company, const char* kind, int code) {
    db.exec(QStringLiteral("INSERT INTO NM_BEPRO (COD_EMPR, IND_PROV, COD_PROV, NOM_PROV) "
                           "VALUES (:E, :I, :C, 'ENTIDAD')"),
            {Variant::int16(company), Variant(kind), Variant::int16(code)});
  }

  // A free statement on the form's connection; its parameters are inputs of no declared type.
  std::unique_ptr<SClientDataSet> freeQuery(const QString& sql) {
    // The parameters come from the statement, so they exist once SetSQL has run and tests can set
    // their types before opening. The dataset uses the form's connection and therefore has to be
    // destroyed before the module.
    auto q = std::make_unique<SClientDataSet>(QStringLiteral("QryPrueba"));
    q->ProviderName = QStringLiteral("DtsPGeneral");
    q->RemoteServer = module->form().DCOMCnction;
    q->SetSQL({sql});
    return q;
  }

  // The count includes the requests made while loading, so tests compare it with a number taken
  // beforehand.
  int requests(const char* provider) {
    return module->requests.count(QString::fromLatin1(provider));
  }

  // Returns the message of a failed opening, or an empty text if it succeeded.
  static QString failureOf(SClientDataSet& q, const std::vector<Variant>& values) {
    try {
      AbrirConsulta(q, values);
    } catch (const rtl::Exception& e) {
      return e.message();
    }
    return {};
  }

  // The module comes after the database so that it is destroyed first.
  TestDatabase db{GetParam()};
  std::optional<LoadedModule> module;
};

// One conversion: a parameter's declared type and the value given, then the type, kind and value
// it must end with.
struct Assignment {
  const char* name;
  FieldType declared;
  Variant value;
  FieldType type; // declared type afterwards
  VarKind kind;   // kind of the value the parameter holds
  Variant held;
};

// The kind is checked apart from the value, so a number held in the wrong width is reported as
// such. The case name goes into each message because many cases share one loop.
void expectAssigned(const Assignment& c, const db::TParam& p) {
  EXPECT_EQ(p.DataType(), c.type) << c.name;
  EXPECT_EQ(p.Value().kind(), c.kind) << c.name;
  EXPECT_TRUE(p.Value() == c.held) << c.name << ": " << p.Value().toString().toStdString();
}

TEST_P(AbrirConsultaTest, ConvertsByTheDeclaredType) {
  // The declared type stays and the value is adapted to it. 70000 does not fit in 16 bits and
  // loses 65536, leaving 4464 without an error; 2.6 is rounded to 3 rather than cut to 2; blanks
  // before a number in a text are accepted.
  const Assignment cases[] = {
      {"text from a number", FieldType::String, Variant::int32(42), FieldType::String,
       VarKind::String, Variant("42")},
      {"text from a Boolean", FieldType::String, Variant(true), FieldType::String, VarKind::String,
       Variant("True")},
      {"16-bit, cut to 16 bits", FieldType::SmallInt, Variant::int32(70000), FieldType::SmallInt,
       VarKind::Int16, Variant::int16(70000 - 65536)},
      {"16-bit from text", FieldType::SmallInt, Variant(" 12"), FieldType::SmallInt, VarKind::Int16,
       Variant::int16(12)},
      {"32-bit from 16-bit", FieldType::Integer, Variant::int16(7), FieldType::Integer,
       VarKind::Int32, Variant::int32(7)},
      {"32-bit from a float", FieldType::Integer, Variant::real(2.6), FieldType::Integer,
       VarKind::Int32, Variant::int32(3)},
      {"double from an integer", FieldType::Float, Variant::int32(3), FieldType::Float,
       VarKind::Double, Variant::real(3)},
      {"date from a float", FieldType::Date, Variant::real(45000.5), FieldType::Date, VarKind::Date,
       Variant::date(45000.5)},
      {"date-time from an integer", FieldType::DateTime, Variant::int32(45000), FieldType::DateTime,
       VarKind::Date, Variant::date(45000)},
  };
  for (const Assignment& c : cases) {
    // A new dataset for each case, so no value or type is carried over from the previous one.
    auto q = freeQuery(QStringLiteral("SELECT :P1 AS V"));
    q->Params()[0].SetDataType(c.declared);
    AbrirConsulta(*q, {c.value});
    EXPECT_TRUE(q->Active()) << c.name;
    expectAssigned(c, q->Params()[0]);
  }
}

TEST_P(AbrirConsultaTest, OtherDeclaredTypesConvertByTheKindOfTheValue) {
  const auto of = [](VarKind kind, std::int64_t v) { return Variant(kind, v); };
  // With no usable declared type, the value's kind sets the type. Small and unsigned integers
  // become 32-bit, single and currency become double. A signed 64-bit value is kept, since
  // 5000000000 would not fit in 32 bits. A Boolean parameter gives up its type for an integer but
  // keeps it for a Boolean.
  const Assignment cases[] = {
      {"16-bit", FieldType::Unknown, Variant::int16(5), FieldType::SmallInt, VarKind::Int16,
       Variant::int16(5)},
      {"8-bit signed", FieldType::Unknown, of(VarKind::Int8, -5), FieldType::Integer,
       VarKind::Int32, Variant::int32(-5)},
      {"8-bit unsigned", FieldType::Unknown, of(VarKind::UInt8, 200), FieldType::Integer,
       VarKind::Int32, Variant::int32(200)},
      {"16-bit unsigned", FieldType::Unknown, of(VarKind::UInt16, 60000), FieldType::Integer,
       VarKind::Int32, Variant::int32(60000)},
      {"32-bit", FieldType::Unknown, Variant::int32(123456), FieldType::Integer, VarKind::Int32,
       Variant::int32(123456)},
      {"32-bit unsigned", FieldType::Unknown, of(VarKind::UInt32, 7), FieldType::Integer,
       VarKind::Int32, Variant::int32(7)},
      {"64-bit unsigned", FieldType::Unknown, of(VarKind::UInt64, 9), FieldType::Integer,
       VarKind::Int32, Variant::int32(9)},
      {"single float", FieldType::Unknown, Variant(VarKind::Single, 1.5), FieldType::Float,
       VarKind::Double, Variant::real(1.5)},
      {"double float", FieldType::Unknown, Variant::real(2.25), FieldType::Float, VarKind::Double,
       Variant::real(2.25)},
      {"currency", FieldType::Unknown, Variant(VarKind::Currency, 10.5), FieldType::Float,
       VarKind::Double, Variant::real(10.5)},
      {"date", FieldType::Unknown, Variant::date(45366.25), FieldType::DateTime, VarKind::Date,
       Variant::date(45366.25)},
      {"text", FieldType::Unknown, Variant("BI"), FieldType::String, VarKind::String,
       Variant("BI")},
      {"Boolean stays as it is", FieldType::Unknown, Variant(true), FieldType::Unknown,
       VarKind::Boolean, Variant(true)},
      {"64-bit signed stays as it is", FieldType::Unknown, Variant::int64(5000000000),
       FieldType::Unknown, VarKind::Int64, Variant::int64(5000000000)},
      {"Boolean parameter, integer value", FieldType::Boolean, Variant::int32(1),
       FieldType::Integer, VarKind::Int32, Variant::int32(1)},
      {"Boolean parameter, Boolean value", FieldType::Boolean, Variant(false), FieldType::Boolean,
       VarKind::Boolean, Variant(false)},
  };
  for (const Assignment& c : cases) {
    auto q = freeQuery(QStringLiteral("SELECT :P1 AS V"));
    q->Params()[0].SetDataType(c.declared);
    AbrirConsulta(*q, {c.value});
    EXPECT_TRUE(q->Active()) << c.name;
    expectAssigned(c, q->Params()[0]);
  }
}

TEST_P(AbrirConsultaTest, AValueThatDoesNotConvertLeavesItClosedWithEarlierValuesAssigned) {
  auto q = freeQuery(QStringLiteral("SELECT :P1 AS A, :P2 AS B"));
  q->Params()[0].SetDataType(FieldType::Integer);
  q->Params()[1].SetDataType(FieldType::SmallInt);
  // Opens it successfully first, so that both the closing and the values left over from before can
  // be observed.
  AbrirConsulta(*q, {Variant::int32(1), Variant::int32(1)});
  ASSERT_TRUE(q->Active());
  // Values are assigned in order: the 5 is already stored when "abc" fails as a number. The second
  // parameter keeps its earlier 1, so after a failure the parameters are a mix of both calls.
  EXPECT_THROW(AbrirConsulta(*q, {Variant::int32(5), Variant("abc")}), rtl::Exception);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->Params()[0].Value(), Variant::int32(5));
  EXPECT_EQ(q->Params()[1].Value(), Variant::int16(1));
}

TEST_P(AbrirConsultaTest, AnInputWithoutValueFailsNamingItsPositionAndTheDataset) {
  TDtmNmDalvo& dtm = module->dtm();
  // Loading left this dataset with a company value. It must be closed and its parameter cleared,
  // because a null argument would otherwise fall back on the value already held.
  dtm.QryNmParco->Close();
  dtm.QryNmParco->Params()[0].Clear();
  const int before = requests("DtsPNmParco");
  EXPECT_EQ(failureOf(*dtm.QryNmParco, {Variant::null()}),
            QStringLiteral("No se ha asignado el parámetro 1 de la consulta QryNmParco"));
  EXPECT_FALSE(dtm.QryNmParco->Active());
  // The check comes before the opening, so the server is not asked at all.
  EXPECT_EQ(requests("DtsPNmParco"), before);

  dtm.QryNmConce->Close();
  dtm.QryNmConce->Params()[0].Clear();
  dtm.QryNmConce->Params()[1].Clear();
  // Two parameters without a value: the message names the first one, counting from 1. Once that
  // has a value, the next two calls name the second, whether its value is left out of the list or
  // given as an empty Variant.
  EXPECT_EQ(failureOf(*dtm.QryNmConce, {}),
            QStringLiteral("No se ha asignado el parámetro 1 de la consulta QryNmConce"));
  EXPECT_EQ(failureOf(*dtm.QryNmConce, {Variant::int32(1)}),
            QStringLiteral("No se ha asignado el parámetro 2 de la consulta QryNmConce"));
  EXPECT_EQ(failureOf(*dtm.QryNmConce, {Variant::int32(1), Variant()}),
            QStringLiteral("No se ha asignado el parámetro 2 de la consulta QryNmConce"));

  // Only inputs must hold a value.
  auto q = freeQuery(QStringLiteral("SELECT :P1 AS V"));
  // A parameter whose direction is not input is exempt from the check, so a null leaves it without
  // a value and the dataset still opens.
  q->Params()[0].SetDirection(db::ParamType::Unknown);
  AbrirConsulta(*q, {Variant::null()});
  EXPECT_TRUE(q->Active());
}

TEST_P(AbrirConsultaTest, RepeatedValuesSendNoRequestAndOnlyReturnToTheFirstRow) {
  SClientDataSet& q = *module->dtm().QryNmBepro;
  // Closed first, so the next call has to ask the server even if loading had already used the same
  // company.
  q.Close();
  const int before = requests("DtsPNmBepro");

  AbrirConsulta(q, {Variant::int32(1)});
  EXPECT_EQ(requests("DtsPNmBepro"), before + 1);
  ASSERT_EQ(q.RecordCount(), 3);
  q.Next();
  q.Next();
  ASSERT_EQ(q.RecNo(), 3);

  // The 32-bit and the 16-bit 1 both count as repeats, because the parameter holds its value
  // converted to its own type. Neither call sends a request, but the cursor returns from row 3 to
  // row 1.
  AbrirConsulta(q, {Variant::int32(1)});
  AbrirConsulta(q, {Variant::int16(1)});
  EXPECT_EQ(requests("DtsPNmBepro"), before + 1);
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecNo(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_PROV")).AsInteger(), 1);

  // A different company ends the reuse: one more request, and its single entity replaces the three
  // rows.
  AbrirConsulta(q, {Variant::int32(2)});
  EXPECT_EQ(requests("DtsPNmBepro"), before + 2);
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_PROV")).AsInteger(), 7);
}

TEST_P(AbrirConsultaTest, ANullOrEmptyValueReopensWithTheValueAlreadyHeld) {
  SClientDataSet& q = *module->dtm().QryNmBepro;
  AbrirConsulta(q, {Variant::int32(2)});
  const int before = requests("DtsPNmBepro");
  // Both kinds of missing value leave the parameter as it was, so company 2 is opened again. Reuse
  // does not apply here: each call costs one request, although the value in effect is the same.
  for (const Variant& missing : {Variant::null(), Variant()}) {
    AbrirConsulta(q, {missing});
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COD_PROV")).AsInteger(), 7);
  }
  EXPECT_EQ(requests("DtsPNmBepro"), before + 2);
  // The 32-bit 2 given at first is held as a 16-bit value, the parameter's own type, and the two
  // missing values did not disturb it.
  EXPECT_EQ(q.Params()[0].Value(), Variant::int16(2));
}

TEST_P(AbrirConsultaTest, AnEmptyListReopensEveryTime) {
  // Without values there is nothing to compare, so an open dataset is not reused and each call
  // sends its own request.
  auto q = freeQuery(QStringLiteral("SELECT 1 AS V"));
  const int before = requests("DtsPGeneral");
  AbrirConsulta(*q, {});
  AbrirConsulta(*q, {});
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(requests("DtsPGeneral"), before + 2);
}

TEST_P(AbrirConsultaTest, AServerFailureLeavesItClosed) {
  SClientDataSet& q = *module->dtm().QryNmBepro;
  AbrirConsulta(q, {Variant::int32(1)});
  db.exec(QStringLiteral("DROP TABLE NM_BEPRO"));
  // The value must differ from the one already open: company 1 again would be answered from the
  // open dataset without touching the dropped table. After the failure the rows of company 1 are
  // not left on show.
  EXPECT_THROW(AbrirConsulta(q, {Variant::int32(2)}), rtl::Exception);
  EXPECT_FALSE(q.Active());
}

// Creates the tests for each engine and puts the engine's name into the test names.
INSTANTIATE_TEST_SUITE_P(Engines, AbrirConsultaTest, bothEngines(), engineName);

} // namespace
