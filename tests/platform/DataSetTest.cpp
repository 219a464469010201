// The dataset layer: fields by name, cursor, Locate, filter, in-memory append and post.
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Exception.h"

using db::FieldType;
using rtl::Variant;

namespace {

// Each test starts with the same three records in this order: 5105 of type 2, o'brien;x of type 1
// and 5105 of type 1. The repeated account means that only account and type together single out
// the third record, and the quote and semicolon in the second challenge filters and key lists.
class Accounts : public ::testing::Test {
protected:
  void SetUp() override {
    // The size of 30 is what the test of over-long texts relies on.
    ds.AddField({QStringLiteral("COD_CUEN"), FieldType::String, 30, true, {}});
    ds.AddField({QStringLiteral("COD_TIPC"), FieldType::SmallInt, 0, false, {}});
    ds.AddField({QStringLiteral("VAL_TRAN"), FieldType::Float, 0, false, {}});
    ds.CreateDataSet();
    add("5105", 2, 2.75);
    add("o'brien;x", 1, 7);
    add("5105", 1, 0.05);
  }
  void add(const char* cuenta, int tipo, double valor) {
    // Values set after Append belong to a pending record, which counts as a row only once Post is
    // called.
    ds.Append();
    ds.FieldByName(QStringLiteral("cod_cuen")).SetAsString(QString::fromUtf8(cuenta));
    ds.FieldByName(QStringLiteral("COD_TIPC")).SetValue(Variant::int16(tipo));
    ds.FieldByName(QStringLiteral("VAL_TRAN")).SetValue(Variant::real(valor));
    ds.Post();
  }
  db::TClientDataSet ds{QStringLiteral("Cuentas")};
};

TEST_F(Accounts, FieldNamesResolveWithoutRegardToCase) {
  ds.First();
  EXPECT_EQ(ds.FieldByName(QStringLiteral("cod_cuen")).AsString(), QStringLiteral("5105"));
  // Comparing addresses shows that a lookup by name gives the field object itself, not a copy;
  // positions count from zero in order of declaration.
  EXPECT_EQ(&ds.FieldByName(QStringLiteral("Val_Tran")), &ds.Fields(2));
  try {
    ds.FieldByName(QStringLiteral("NO_EXISTE"));
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Cuentas: Campo 'NO_EXISTE' no encontrado"));
  }
}

TEST_F(Accounts, ADisplayFormatChangesOnlyTheTextAGridShows) {
  db::TField& amount = ds.FieldByName(QStringLiteral("VAL_TRAN"));
  db::TField& account = ds.FieldByName(QStringLiteral("COD_CUEN"));
  amount.SetDisplayFormat(QStringLiteral("#,##0.00"));
  account.SetDisplayFormat(QStringLiteral("#,##0.00")); // text is shown as it is
  // Two decimals are forced on numbers, so 7 shows as 7.00, while a null shows as an empty text
  // and not as 0.00.
  EXPECT_EQ(amount.DisplayTextOf(Variant::real(2.75)), QStringLiteral("2.75"));
  EXPECT_EQ(amount.DisplayTextOf(Variant::real(7)), QStringLiteral("7.00"));
  EXPECT_EQ(amount.DisplayTextOf(Variant::null()), QString());
  EXPECT_EQ(account.DisplayTextOf(Variant(QStringLiteral("5105"))), QStringLiteral("5105"));
  ds.First();
  ds.Next();
  EXPECT_EQ(amount.AsString(), QStringLiteral("7")); // what the program reads stays the same
  EXPECT_EQ(amount.AsFloat(), 7.0);
}

TEST_F(Accounts, CursorWalksToTheEnd) {
  ds.First();
  int seen = 0;
  // Eof turns true only when Next is called on the last row, so three rows take three steps.
  while (!ds.Eof()) {
    ++seen;
    ds.Next();
  }
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(Accounts, LocateComparesExactlyAndMovesTheCursor) {
  // The names are split at semicolons, and one at the end adds no column. The values pair with the
  // names in order: the first row has the account but type 2, so the match is the third, with
  // 0.05. An Int32 key finds a value stored as Int16.
  EXPECT_TRUE(ds.Locate(QStringLiteral("COD_CUEN;COD_TIPC;"),
                        Variant(rtl::VariantArray{Variant("5105"), Variant::int32(1)})));
  EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VAL_TRAN")).AsFloat(), 0.05);
  // Only the list of names is split; a semicolon inside a value is part of the text.
  EXPECT_TRUE(ds.Locate(QStringLiteral("COD_CUEN"), Variant("o'brien;x")));
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_FALSE(ds.Locate(QStringLiteral("COD_CUEN"), Variant("O'BRIEN;X"))); // case counts
  EXPECT_FALSE(ds.Locate(QStringLiteral("COD_CUEN"), Variant("5105 ")));     // blanks count
  // A search that fails leaves the cursor on the record found before it.
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(Accounts, FilterNarrowsTheVisibleRows) {
  ds.SetFilter(QStringLiteral("COD_TIPC = 1"));
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 2);
  // The cursor stood on the last record added; turning the filter on brings it to the first
  // visible row.
  EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_CUEN")).AsString(), QStringLiteral("o'brien;x"));
  // Two single quotes inside the literal stand for one. With filtering already on, a new filter
  // takes effect at once.
  ds.SetFilter(QStringLiteral("COD_CUEN = 'o''brien;x'"));
  EXPECT_EQ(ds.RecordCount(), 1);
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 3);
  // An operator the filter does not support is refused when the text is set, even while filtering
  // is off.
  EXPECT_THROW(ds.SetFilter(QStringLiteral("COD_TIPC > 1")), rtl::Exception);
}

TEST_F(Accounts, AnUnpostedRecordIsNotKept) {
  ds.Append();
  ds.FieldByName(QStringLiteral("COD_CUEN")).SetAsString(QStringLiteral("9999"));
  EXPECT_EQ(ds.RecordCount(), 3);
  // Emptying drops the rows and the pending record but keeps the dataset open, so Active stays
  // true.
  ds.EmptyDataSet();
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Active());
}

// A record being inserted reads back as it was set, a text cut to its field's size; the next
// record starts empty, and a posted record's text can be changed where it is stored.
TEST_F(Accounts, ARecordReadsBackAsSetAndTheNextStartsEmpty) {
  db::TField& account = ds.FieldByName(QStringLiteral("COD_CUEN"));
  db::TField& kind = ds.FieldByName(QStringLiteral("COD_TIPC"));
  ds.Append();
  // The longer text set first must leave no trace once a shorter one replaces it.
  account.SetAsString(QString(40, u'9'));
  kind.SetAsString(QStringLiteral("7"));
  account.SetAsString(QStringLiteral("1105 Año ")); // set again: the last value counts
  EXPECT_EQ(account.AsString(), QStringLiteral("1105 Año "));
  // A text set on a SmallInt field is converted to the field's kind, not stored as text.
  EXPECT_EQ(kind.Value().kind(), rtl::VarKind::Int16);
  EXPECT_TRUE(ds.FieldByName(QStringLiteral("VAL_TRAN")).Value().isEmpty());
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_EQ(account.AsString(), QStringLiteral("1105 Año "));
  EXPECT_EQ(kind.AsInteger(), 7);

  ds.Append();
  EXPECT_TRUE(account.Value().isEmpty());
  EXPECT_TRUE(kind.Value().isEmpty());
  // The limit counts characters, not bytes: 30 of the 40 euro signs remain, though each takes
  // three bytes in UTF-8.
  account.SetAsString(QString(40, u'€'));
  ds.Post();
  EXPECT_EQ(account.AsString(), QString(30, u'€'));
  EXPECT_TRUE(kind.IsNull());

  // Setting a field with no Append before it changes the posted row where the cursor stands, so
  // the count stays at 3 + 2 = 5.
  account.SetAsString(QStringLiteral("2205"));
  EXPECT_EQ(account.AsString(), QStringLiteral("2205"));
  EXPECT_EQ(ds.RecordCount(), 5);
}

// A dataset whose rows come in packets the test writes, as a provider's would.
class PacketDataSet : public db::TDataSet {
public:
  using TDataSet::TDataSet;
  // Set before Open; each opening takes a copy of what it holds at that moment.
  db::DataPacket next;

protected:
  db::DataPacket OpenCursor() override { return next; }
};

// Each row must give its values in the order of the names, since values are matched to fields by
// position.
db::DataPacket packet(std::initializer_list<const char*> names, std::vector<db::Row> rows) {
  db::DataPacket p;
  for (const char* n : names)
    p.fields.push_back({QString::fromLatin1(n), FieldType::String, 10, false, {}});
  p.rows = std::move(rows);
  return p;
}

// The columns a packet brings may change from one opening to the next: fields and searches
// follow them, whether the dataset declares its fields or takes the packet's.
TEST(PacketColumns, FieldsAndLocateFollowTheColumnsOfEachOpening) {
  for (bool declared : {false, true}) {
    PacketDataSet ds(QStringLiteral("Paquetes"));
    if (declared) {
      ds.AddField({QStringLiteral("A"), FieldType::String, 10, false, {}});
      ds.AddField({QStringLiteral("B"), FieldType::String, 10, false, {}});
    }
    ds.next = packet({"A", "B"}, {{Variant("a1"), Variant("b1")}, {Variant("a2"), Variant("b2")}});
    ds.Open();
    EXPECT_TRUE(ds.Locate(QStringLiteral("B"), Variant("b2"))) << declared;
    EXPECT_EQ(ds.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("a2")) << declared;
    ds.Close();
    // The same columns arrive swapped. A column position remembered from the first opening would
    // now search A when asked for B and find a3, which the last Locate rules out.
    ds.next = packet({"B", "A"}, {{Variant("b3"), Variant("a3")}, {Variant("b4"), Variant("a4")}});
    ds.Open();
    EXPECT_TRUE(ds.Locate(QStringLiteral("B"), Variant("b4"))) << declared;
    EXPECT_EQ(ds.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("a4")) << declared;
    EXPECT_FALSE(ds.Locate(QStringLiteral("B"), Variant("a3"))) << declared;
    ds.Close();
  }
}

// A dataset opened on a packet others hold too (an answer kept in memory) reads its rows where
// they lie; a change it makes is its own and never reaches the packet or the next opening.
class SharedPacketDataSet : public db::TDataSet {
public:
  using TDataSet::TDataSet;
  // The test holds this pointer as well, so it can look into the packet after the dataset has
  // changed its own row.
  std::shared_ptr<const db::DataPacket> kept;

protected:
  // Returns an empty packet, so the rows the test sees can only come from the shared one.
  db::DataPacket OpenCursor() override { return {}; }
  std::shared_ptr<const db::DataPacket> OpenSharedCursor() override { return kept; }
};

TEST(PacketColumns, AChangeToASharedPacketsRowStaysWithTheDataSet) {
  // With B declared before A, a field's position in the dataset differs from its position in the
  // packet, and a change must still land in the right column.
  for (bool declaredInAnotherOrder : {false, true}) {
    SharedPacketDataSet ds(QStringLiteral("Compartido"));
    if (declaredInAnotherOrder) {
      ds.AddField({QStringLiteral("B"), FieldType::String, 10, false, {}});
      ds.AddField({QStringLiteral("A"), FieldType::String, 10, false, {}});
    }
    ds.kept = std::make_shared<const db::DataPacket>(
        packet({"A", "B"}, {{Variant("a1"), Variant("b1")}, {Variant("a2"), Variant("b2")}}));
    ds.Open();
    ASSERT_TRUE(ds.Locate(QStringLiteral("A"), Variant("a2")));
    ds.FieldByName(QStringLiteral("B")).SetAsString(QStringLiteral("cambiado"));
    // The search sees the changed value, not the one still lying in the packet.
    EXPECT_TRUE(ds.Locate(QStringLiteral("B"), Variant("cambiado")));
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.Close();

    // Read in the packet's own order, where column 1 is B.
    EXPECT_EQ(ds.kept->rows[1].at(1), Variant("b2")) << declaredInAnotherOrder;
    ds.Open();
    EXPECT_FALSE(ds.Locate(QStringLiteral("B"), Variant("cambiado"))) << declaredInAnotherOrder;
    ASSERT_TRUE(ds.Locate(QStringLiteral("A"), Variant("a2")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("b2"));
  }
}

} // namespace
