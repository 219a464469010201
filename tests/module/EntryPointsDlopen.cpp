// The module as the host sees it: QNmDalvo.so opened with dlopen and reached only through its
// entry points. This program links the host libraries but not the module's code, so host and
// module share one application object and one copy of the host variables, as in the host.
#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include <gtest/gtest.h>

#include "host/components/SClientDataSet.h"
#include "host/components/TQSDBQbe.h"
#include "host/forms/TFrmFormaProcesos.h"
#include "host/variables/HostVariables.h"
#include "module/CNmDalvo.h" // the entry points' types only: the module is not linked
#include "platform/db/DataSetTableModel.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/Engines.h"
#include "tests/support/PumpProbe.h"
#include "tests/support/TestDatabase.h"

// These tests drive the module from outside: library() opens it, Module looks up its entry points
// by name, and the tests call them to load, resize, unload and query it against a TestDatabase. A
// load yields a window id, which formOf turns back into the form so its widgets can be inspected,
// while what the load stored is read from the host's global variables. The fixtures unload in
// TearDown, before their database goes. Nothing resets the globals between tests, so several tests
// seed them with "previo" to tell a written value from an old one. The last suite calls unload
// from inside a running build instead of between calls.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

// Opened once and never closed: Qt keeps the module's meta-objects registered for the process.
void* library() {
  // The initializer runs on the first call and its result is kept. If it throws, the static stays
  // uninitialized, so the next call tries to open the module again and reports the error again.
  static void* handle = [] {
    // RTLD_NOW binds the module's undefined functions here, so a missing one fails at the open and
    // not in the middle of a test. RTLD_LOCAL keeps the module's symbols out of the global scope,
    // which is why they are reached through dlsym on this handle.
    void* h = dlopen(QNMDALVO_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!h)
      throw std::runtime_error(dlerror());
    return h;
  }();
  return handle;
}

// dlsym knows nothing of signatures, so F must match the exported function exactly; a wrong F
// would still resolve and then misbehave when called. A missing name throws here with the name in
// the message.
template <typename F> F resolve(const char* name) {
  void* symbol = dlsym(library(), name);
  if (!symbol)
    throw std::runtime_error(std::string("no entry point ") + name);
  return reinterpret_cast<F>(symbol);
}

// The member takes the name of the entry point, so the leading :: is needed to reach the header's
// declaration and not the member itself. decltype does not evaluate its operand, so nothing has to
// be linked. The name is also the dlsym string, so the module must export it unmangled.
#define ENTRY(name) decltype(&::name) name = resolve<decltype(&::name)>(#name)

// The member initializers resolve the entry points while the object is built, so a single missing
// export makes the constructor throw, and with it the first module() call of whichever test runs.
struct Module {
  ENTRY(QOpLoadDll);
  ENTRY(QOpLoadDllW);
  ENTRY(QOpUnLoadDll);
  ENTRY(CambiarAltura);
  ENTRY(CambiarTamano);
  ENTRY(CambiarTamanoW);
  ENTRY(getServerGuidNet);
  ENTRY(getServerNameNet);
  ENTRY(getServerPublicT);
  ENTRY(getServerGuidNetW);
  ENTRY(getServerNameNetW);
  ENTRY(getServerPublicTW);
};

const Module& module() {
  static const Module m;
  return m;
}

// The pointer borrows the QString's own buffer and holds until that string changes or is
// destroyed. Pass it a string that outlives the call; for a null argument, pass nullptr directly.
const char16_t* z(const QString& text) {
  return reinterpret_cast<const char16_t*>(text.utf16());
}

// Arguments 2 to 9 of a load; null stands for a null string.
using LoadArgs = std::array<const char16_t*, 8>;

// The array order is protocol, alias, server, user, password, company, extra parameters, and
// "version;date", as the test that stores every argument shows.
WId loadW(std::int32_t first, const LoadArgs& a) {
  return module().QOpLoadDllW(first, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

// The caller's wide strings, freed by the caller after the call: the module keeps copies.
class CallerStrings {
public:
  // A null argument stays a null BSTR and is not turned into an empty one, so the null test
  // exercises the same case in both conventions.
  explicit CallerStrings(const LoadArgs& a) {
    for (size_t i = 0; i < a.size(); ++i)
      s[i] = a[i] ? rtl::sysAllocString(QString::fromUtf16(a[i])) : nullptr;
  }
  // Runs once the load has returned its handle, and also when the load throws. By the time a test
  // reads the host variables these buffers are gone, so a variable still pointing into them would
  // show.
  ~CallerStrings() {
    for (rtl::BSTR b : s)
      rtl::sysFreeString(b);
  }
  std::array<rtl::BSTR, 8> s{};
};

WId loadBstr(std::int32_t first, const LoadArgs& a) {
  CallerStrings c(a);
  return module().QOpLoadDll(first, c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7]);
}

// Gives null both for an id that belongs to no widget of this process and for a widget of another
// class, since qobject_cast passes null through. One null check in the caller covers both.
TFrmFormaProcesos* formOf(WId handle) {
  return qobject_cast<TFrmFormaProcesos*>(QWidget::find(handle));
}

// The string starts null so the getter has no earlier value to release. The text is copied into a
// QString before the BSTR, which now belongs to this function, is freed.
QString bstrValue(void (*getter)(rtl::BSTR*)) {
  rtl::BSTR s = nullptr;
  getter(&s);
  const QString value = rtl::fromBstr(s);
  rtl::sysFreeString(s);
  return value;
}

class EntryPoints : public ::testing::Test {
protected:
  // Two companies let the tests tell a chosen company from the default: "2" must give tag 2, and
  // no company must give the first one, 1. The path is kept in a member because connecting() hands
  // out pointers into it.
  void SetUp() override {
    database.addCompany(1, QStringLiteral("PRIMERA"));
    database.addCompany(2, QStringLiteral("SEGUNDA"));
    alias = database.path();
  }
  // Runs even when the test has already unloaded, so it relies on a repeated unload doing nothing.
  // gtest calls it before the fixture's members are destroyed, so the form is gone before the
  // database it uses.
  void TearDown() override { module().QOpUnLoadDll(); }

  // A load that connects to the test database, the rest of the arguments as given.
  LoadArgs connecting(const char16_t* extra = u"", const char16_t* versionFecha = u"") const {
    // The alias pointer is valid for as long as the fixture and its alias string are unchanged;
    // the other texts here are literals. Company 1 is the one SetUp adds first.
    return {u"sqlite", z(alias), u"servidor", u"usuario", u"clave", u"1", extra, versionFecha};
  }

  TestDatabase database;
  QString alias;
};

struct LoadVariant {
  const char* name;
  WId (*load)(std::int32_t, const LoadArgs&);
};

// Without this overload gtest would print the parameter as raw bytes in its failure messages.
void PrintTo(const LoadVariant& v, std::ostream* out) {
  *out << v.name;
}

// Test bodies call load() without knowing which convention is in use. The argument order is
// swapped against the plain functions so that the first argument can default to 0.
class Load : public EntryPoints, public ::testing::WithParamInterface<LoadVariant> {
protected:
  WId load(const LoadArgs& a, std::int32_t first = 0) { return GetParam().load(first, a); }
};

INSTANTIATE_TEST_SUITE_P(BothConventions, Load,
                         ::testing::Values(LoadVariant{"WideZ", loadW},
                                           LoadVariant{"Bstr", loadBstr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Load, StoresEveryArgumentAndReturnsTheFormsWindow) {
  // Set before the load so that the check further down can show the load leaves the host's user
  // code alone.
  gStCodiUsua = QStringLiteral("ADMIN");
  const WId handle = load({u"sqlite", z(alias), u"srv01", u"jperez", u"secreto", u"2",
                           u"uno \"and A.COD_EMPR = 2\"", u"3.2.1;2024-05-06"},
                          0x7fffffff);

  EXPECT_EQ(gStProtocolo, "sqlite");
  EXPECT_EQ(gStAliasCnx, alias);
  EXPECT_EQ(gStParSrv, "srv01");
  EXPECT_EQ(gStParUsu, "jperez");
  EXPECT_EQ(gStParPas, "secreto");
  EXPECT_EQ(gStParEmp, "2");
  EXPECT_EQ(gSlParams, QStringList{QStringLiteral("uno")});
  EXPECT_EQ(gStParHpv, "and A.COD_EMPR = 2");
  EXPECT_EQ(gStVersionCliente, "3.2.1");
  EXPECT_EQ(gStFechaCliente, "2024-05-06");
  EXPECT_EQ(gStServerGUID, "{60CB6375-2B18-4CC3-86C3-FDEB4AE371EA}");
  EXPECT_EQ(gStServerName, "QNmDalvo.QNmDalvoDmr");
  // These three compare what the load stored with what the getters report, so they show that the
  // two agree. The literal values are checked by the getter tests.
  EXPECT_EQ(gStServerGUIDNet, bstrValue(module().getServerGuidNet));
  EXPECT_EQ(gStServerNameNet, bstrValue(module().getServerNameNet));
  EXPECT_EQ(gStPublicKeyToken, bstrValue(module().getServerPublicT));
  EXPECT_EQ(gStCodiUsua, "ADMIN"); // the host's, not the module's
  EXPECT_EQ(gStNombProg, "QNmDalvo");

  TFrmFormaProcesos* form = formOf(handle);
  ASSERT_NE(form, nullptr);
  EXPECT_STREQ(form->metaObject()->className(), "TFrmNmDalvo");
  EXPECT_EQ(form->objectName(), "FrmNmDalvo");
  EXPECT_EQ(form->winId(), handle);
  // The form chose the host's company in the application object host and module share.
  EXPECT_EQ(vcl::Application().Tag(), 2);
  EXPECT_EQ(form->cmbEmpresa->Codigo(), 2);
}

TEST_P(Load, NullArgumentsReadAsEmptyText) {
  // Seeding with text makes the checks meaningful: a variable the load skipped would still hold
  // "previo".
  gStParSrv = gStParUsu = gStParPas = gStParEmp = gStParHpv = QStringLiteral("previo");
  gStVersionCliente = gStFechaCliente = QStringLiteral("previo");
  gSlParams = {QStringLiteral("previo")};

  const WId handle =
      load({nullptr, z(alias), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});

  // QString compares null and empty as equal, so this accepts either and does not tell them apart.
  for (const QString* v : {&gStProtocolo, &gStParSrv, &gStParUsu, &gStParPas, &gStParEmp,
                           &gStParHpv, &gStVersionCliente, &gStFechaCliente})
    EXPECT_EQ(*v, QString());
  EXPECT_EQ(gSlParams, QStringList{QStringLiteral("previo")}); // no text, no parse
  ASSERT_NE(formOf(handle), nullptr);
  EXPECT_EQ(vcl::Application().Tag(), 1); // no company given: the first one listed
}

// A form that cannot connect fails the load; what was stored stays, and the data module already
// made is freed by the next unload, after which a load works again.
TEST_P(Load, FailedFormCreationPropagatesAndUnloadCleansUp) {
  // Cleared so that finding the GUID after the failed load proves the load stored it before the
  // form's creation threw.
  gStServerGUID.clear();
  const QString missing = alias + QStringLiteral(".no");
  EXPECT_THROW(load({u"sqlite", z(missing), u"srv01", nullptr, nullptr, u"1", nullptr, u"9;1"}),
               rtl::Exception);
  EXPECT_EQ(gStAliasCnx, missing);
  EXPECT_EQ(gStParSrv, "srv01");
  EXPECT_EQ(gStServerGUID, "{60CB6375-2B18-4CC3-86C3-FDEB4AE371EA}");
  EXPECT_EQ(gStFechaCliente, "1");

  module().QOpUnLoadDll();
  EXPECT_NE(formOf(load(connecting())), nullptr);
}

TEST_P(Load, BlankExtraParametersAreNotParsed) {
  // Tabs, line ends and the control character \x01 count as blank here, not just spaces. In these
  // cases the list keeps "previo" and the raw text, blanks included, goes to gStParHpv.
  for (const char16_t* blank : {u"", u"   ", u" \t\r\n\x01 "}) {
    SCOPED_TRACE(QString::fromUtf16(blank).toStdString());
    gSlParams = {QStringLiteral("previo")};
    load(connecting(blank));
    EXPECT_EQ(gSlParams, QStringList{QStringLiteral("previo")});
    EXPECT_EQ(gStParHpv, QString::fromUtf16(blank));
    module().QOpUnLoadDll();
  }
}

TEST_P(Load, ExtraParametersAreParsedWhenNotBlank) {
  gSlParams = {QStringLiteral("previo")};
  // The quoted part goes without its quotes to gStParHpv, the remaining words go in order to the
  // list, and the surrounding blanks vanish. "previo" is gone too: parsing replaces the list and
  // does not append to it.
  load(connecting(u"  15 \"AND x = 1\" alfa  "));
  EXPECT_EQ(gSlParams, (QStringList{QStringLiteral("15"), QStringLiteral("alfa")}));
  EXPECT_EQ(gStParHpv, "AND x = 1");
}

TEST_P(Load, ClientVersionAndDateSplitAtTheFirstSemicolon) {
  struct Case {
    const char16_t* text;
    const char* version;
    const char* date;
  };
  // The cut is at the first semicolon, so "3;2024;extra" gives version "3" and date "2024;extra".
  // Without a semicolon the whole text is the version and the date becomes empty.
  const Case cases[] = {{u"3.2.1;2024-05-06", "3.2.1", "2024-05-06"},
                        {u"3.2.1", "3.2.1", ""},
                        {u"", "", ""},
                        {u";2024-05-06", "", "2024-05-06"},
                        {u"3.2.1;", "3.2.1", ""},
                        {u"3;2024;extra", "3", "2024;extra"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    gStFechaCliente = QStringLiteral("previo");
    load(connecting(u"", c.text));
    EXPECT_EQ(gStVersionCliente, c.version);
    EXPECT_EQ(gStFechaCliente, c.date);
    module().QOpUnLoadDll();
  }
}

TEST_F(EntryPoints, ResizesReachTheForm) {
  QWidget* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), QSize(646, 580));

  module().CambiarTamano(700, 620);
  EXPECT_EQ(form->size(), QSize(700, 620));
  // Changes the height and keeps the width: 700 by 620 becomes 700 by 650.
  module().CambiarAltura(650);
  EXPECT_EQ(form->size(), QSize(700, 650));
  // Blanks around a number are accepted, so " 800 " reads as 800. A blank inside one is not, as "6
  // 10" shows in the next test.
  module().CambiarTamanoW(QStringLiteral(" 800 "), QStringLiteral("610"));
  EXPECT_EQ(form->size(), QSize(800, 610));
}

TEST_F(EntryPoints, CambiarTamanoWConvertsBothTextsBeforeResizing) {
  QWidget* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  struct Case {
    const char* ancho;
    const char* alto;
    const char* named; // the text the conversion error names
  };
  // With both texts bad the error names "ancho", so the width is converted first. In the second
  // case 800 is valid and "6 10" is not, and the form must still keep its size, which a resize
  // between the two conversions would break. 99999999999 does not fit in 32 bits.
  for (const Case& c : {Case{"ancho", "alto", "ancho"}, Case{"800", "6 10", "6 10"},
                        Case{"", "610", ""}, Case{"99999999999", "610", "99999999999"}}) {
    SCOPED_TRACE(c.ancho);
    try {
      module().CambiarTamanoW(QString::fromUtf8(c.ancho), QString::fromUtf8(c.alto));
      ADD_FAILURE() << "no conversion error";
    } catch (const rtl::Exception& e) {
      // The message must quote the rejected text in single quotes, so for the empty width the
      // search is for two quotes side by side.
      EXPECT_TRUE(e.message().contains(QStringLiteral("'%1'").arg(c.named))) << e.what();
    }
    EXPECT_EQ(form->size(), QSize(646, 580));
  }
}

TEST_F(EntryPoints, ResizesWithoutAFormDoNothing) {
  module().CambiarAltura(100);
  module().CambiarTamano(100, 100);
  module().CambiarTamanoW(QStringLiteral("100"), QStringLiteral("100"));
  // The sizes asked for before there was a form are dropped, not saved up: the form still opens at
  // 646 by 580.
  QWidget* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), QSize(646, 580));
  module().QOpUnLoadDll();
  module().CambiarTamano(100, 100);
}

// Records whether the form received its close event.
class CloseSpy : public QObject {
public:
  bool closed = false;
  // Returning false lets the event go on to the form, so watching does not alter the close. The
  // flag stays set once a close event has been seen, whatever follows it.
  bool eventFilter(QObject*, QEvent* e) override {
    closed = closed || e->type() == QEvent::Close;
    return false;
  }
};

TEST_F(EntryPoints, UnloadClosesAndDestroysTheFormAndASecondUnloadDoesNothing) {
  const WId handle = loadW(0, connecting());
  // A QPointer becomes null when its widget is destroyed, so the check after the unload
  // distinguishes a destroyed form from one that is merely closed or hidden.
  QPointer<QWidget> form = formOf(handle);
  ASSERT_FALSE(form.isNull());
  CloseSpy spy;
  form->installEventFilter(&spy);

  module().QOpUnLoadDll();
  EXPECT_TRUE(spy.closed);
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(QWidget::find(handle), nullptr);

  module().QOpUnLoadDll();
  // The cycle starts again with a new load.
  EXPECT_NE(formOf(loadBstr(0, connecting())), nullptr);
}

// One value in both conventions. The bstr getter gives the caller a string to free; the wide
// getter returns a pointer the caller does not free and also writes it through its argument.
struct Getter {
  const char* name;
  void (*bstr)(rtl::BSTR*);
  const char16_t* (*wide)(const char16_t**);
  QString expected;
};

std::vector<Getter> getters() {
  const Module& m = module();
  return {
      {"GuidNet", m.getServerGuidNet, m.getServerGuidNetW,
       QStringLiteral("{213AC2A0-D7E9-4DB5-A260-F362A002FAF8}")},
      {"NameNet", m.getServerNameNet, m.getServerNameNetW, QStringLiteral("QNmDalvoBD.QNmDalvo")},
      {"PublicT", m.getServerPublicT, m.getServerPublicTW,
       QStringLiteral(QNMDALVO_PUBLIC_KEY_TOKEN)}};
}

TEST_F(EntryPoints, BstrGettersReplaceTheCallersString) {
  for (const Getter& g : getters()) {
    SCOPED_TRACE(g.name);
    rtl::BSTR s = rtl::sysAllocString(QStringLiteral("previo"));
    g.bstr(&s); // releases "previo" (a leak or double free shows under the sanitizers)
    EXPECT_EQ(rtl::fromBstr(s), g.expected);
    EXPECT_EQ(rtl::sysStringLen(s), static_cast<unsigned>(g.expected.size()));
    // The first string is kept allocated while the second is requested. Were it freed earlier, the
    // allocator could reuse its address and the comparison of the two pointers would prove
    // nothing.
    rtl::BSTR first = s;
    rtl::BSTR other = nullptr;
    g.bstr(&other);
    EXPECT_NE(other, first); // each call hands over a string of the caller's own
    EXPECT_EQ(rtl::fromBstr(other), g.expected);
    rtl::sysFreeString(other);
    rtl::sysFreeString(s);
  }
}

TEST_F(EntryPoints, WideGettersReturnOneStableAddress) {
  for (const Getter& g : getters()) {
    SCOPED_TRACE(g.name);
    const char16_t* v = nullptr;
    const char16_t* result = g.wide(&v);
    EXPECT_EQ(v, result);
    EXPECT_EQ(QString::fromUtf16(result), g.expected);
    // A full load and unload between the two calls shows that the address does not depend on a
    // form or data module being alive.
    loadW(0, connecting());
    module().QOpUnLoadDll();
    const char16_t* again = nullptr;
    EXPECT_EQ(g.wide(&again), result);
    EXPECT_EQ(again, result);
    EXPECT_EQ(g.wide(nullptr), result);
  }
}

TEST_F(EntryPoints, PublicKeyTokenIsSixteenLowerCaseHexDigits) {
  const QString token = QString::fromUtf16(module().getServerPublicTW(nullptr));
  EXPECT_EQ(token.size(), 16);
  for (QChar c : token)
    EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) << token.toStdString();
}

// Searches the form's whole tree for a widget with both this name and type W. A missing one is
// recorded as a non-fatal failure and null is returned, because gtest's ASSERT macros need a
// function that returns void.
template <typename W> W* child(QWidget* form, const char* name) {
  W* w = form->findChild<W*>(QLatin1String(name));
  if (!w)
    ADD_FAILURE() << "no " << name;
  return w;
}

TEST_F(EntryPoints, FormHasItsComponentsInPlace) {
  auto* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(),
            "GESTIÓN Y ADMON DE REC. HUMANOS - Interfaz Contable Con ERP CORVANTIS");
  EXPECT_EQ(form->LblTitulo->text(), "Interfaz Contable ERP Corvantis");

  struct Place {
    const char* name;
    const char* parent;
    QRect geometry; // an empty size: the control sizes itself to its caption
  };
  const Place places[] = {
      {"GroupBox1", "ScBFrmClient", {8, 8, 617, 65}},
      {"LblFechaInicial", "GroupBox1", {8, 16, 0, 0}},
      {"EdFechaInicial", "GroupBox1", {8, 32, 65, 22}},
      {"QsFecha1", "GroupBox1", {72, 32, 22, 23}},
      {"LblFechaFinal", "GroupBox1", {104, 16, 0, 0}},
      {"EdFechaFinal", "GroupBox1", {104, 32, 65, 22}},
      {"QsFecha2", "GroupBox1", {168, 32, 22, 23}},
      {"LblTipDoc", "GroupBox1", {200, 16, 0, 0}},
      {"EdTipDoc", "GroupBox1", {200, 32, 49, 22}},
      {"Label2", "GroupBox1", {288, 16, 0, 0}},
      {"EdConDoc", "GroupBox1", {288, 32, 49, 22}},
      {"ChkBasRete", "GroupBox1", {488, 16, 121, 17}},
      {"LblRegs", "ScBFrmClient", {8, 80, 0, 0}},
      {"DbgrNmDcmo", "ScBFrmClient", {8, 96, 617, 264}},
      {"LblTotales", "ScBFrmClient", {8, 362, 617, 16}},
      {"PnlOkCancel", "ScBFrmClient", {160, 384, 241, 41}},
      {"BitBtnAcepta", "PnlOkCancel", {24, 8, 0, 0}},
      {"QSDBQbe1", "PnlOkCancel", {128, 8, 83, 0}},
      {"BitBtnCancela", "PnlOkCancel", {96, 32, 0, 0}},
      {"BitBtnAyuda", "PnlOkCancel", {184, 32, 0, 0}},
  };
  // A zero width or height skips that check on its own, so {128, 8, 83, 0} checks the position and
  // the width of 83 but not the height. ScBFrmClient is taken from the form's member, the other
  // parents by name.
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    QWidget* w = child<QWidget>(form, p.name);
    if (!w)
      continue;
    QWidget* parent = std::string_view(p.parent) == "ScBFrmClient"
                          ? form->ScBFrmClient
                          : form->findChild<QWidget*>(QLatin1String(p.parent));
    EXPECT_EQ(w->parentWidget(), parent);
    EXPECT_EQ(w->pos(), p.geometry.topLeft());
    if (p.geometry.width() > 0) {
      EXPECT_EQ(w->width(), p.geometry.width());
    }
    if (p.geometry.height() > 0) {
      EXPECT_EQ(w->height(), p.geometry.height());
    }
  }

  EXPECT_EQ(child<QGroupBox>(form, "GroupBox1")->title(), "Generación plano interfaz contable");
  struct Caption {
    const char* name;
    const char* text;
  };
  for (const Caption& c :
       {Caption{"LblFechaInicial", "Fecha Inicial"}, Caption{"LblFechaFinal", "Fecha Final"},
        Caption{"LblTipDoc", "Tipo Documento"}, Caption{"Label2", "Concepto Doc."},
        Caption{"LblRegs", "Nro Regs."}})
    EXPECT_EQ(child<QLabel>(form, c.name)->text(), c.text) << c.name;
  auto* chk = child<QCheckBox>(form, "ChkBasRete");
  EXPECT_EQ(chk->text(), "Bases de retención");
  EXPECT_FALSE(chk->isChecked());
  EXPECT_EQ(child<QLineEdit>(form, "EdTipDoc")->maxLength(), 4);
  EXPECT_EQ(child<QLineEdit>(form, "EdConDoc")->maxLength(), 4);
}

// The grid is anchored on every side, the button panel keeps its place under it; the criteria
// group is not anchored.
TEST_F(EntryPoints, GridWidensWithTheForm) {
  auto* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  // Qt holds back the resize event of a hidden widget until it is shown, so the form must be
  // visible before its children can be expected to follow the new size.
  form->show();
  module().CambiarTamano(846, 620);
  QApplication::processEvents();
  const QRect grid = child<QWidget>(form, "DbgrNmDcmo")->geometry();
  EXPECT_EQ(grid.topLeft(), QPoint(8, 96));
  // The form grew from 646 to 846, and the grid takes the whole 200: 617 + 200 = 817.
  EXPECT_EQ(grid.width(), 817);
  auto* panel = child<QWidget>(form, "PnlOkCancel");
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge. By design
  // the grid ends at 96 + 264 = 360 and the panel starts at 384, which leaves the gap of 24.
  EXPECT_EQ(panel->y(), grid.bottom() + 1 + 24); // as designed: 360 and 384
  EXPECT_EQ(panel->geometry().bottom() + 1 + 8, panel->parentWidget()->height());
  EXPECT_EQ(child<QWidget>(form, "GroupBox1")->width(), 617);
  module().CambiarTamano(646, 580);
  QApplication::processEvents();
  EXPECT_EQ(child<QWidget>(form, "DbgrNmDcmo")->width(), 617);
}

TEST_F(EntryPoints, FormShowsHelpTextsInTheStatusLineAndKeepsTheTabOrder) {
  auto* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  const QString inicio = QStringLiteral("Fecha inicio movimiento contable");
  const QString fin = QStringLiteral("Fecha final movimiento contable");
  struct Help {
    const char* name;
    QString text;
  };
  for (const Help& h :
       {Help{"LblFechaInicial", inicio}, Help{"EdFechaInicial", inicio}, Help{"QsFecha1", inicio},
        Help{"LblFechaFinal", fin}, Help{"EdFechaFinal", fin}, Help{"QsFecha2", fin},
        Help{"ChkBasRete", QStringLiteral("Llevar valor  base concepto de retención")}}) {
    QWidget* w = child<QWidget>(form, h.name);
    EXPECT_EQ(w->statusTip(), h.text) << h.name;
    // An empty tool tip shows that the help text is given through the status line alone and does
    // not also pop up over the control.
    EXPECT_EQ(w->toolTip(), QString()) << h.name;
  }

  // The criteria take the tab in this order, before anything else of the group.
  QStringList order;
  QWidget* w = child<QWidget>(form, "EdFechaInicial");
  // The focus chain is a ring, so the step limit ends the walk if five names are not found. Any
  // other child of the group that took the tab ahead of these would be collected too and break the
  // expected order.
  for (int steps = 0; order.size() < 5 && steps < 100; ++steps, w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget()->objectName() == "GroupBox1")
      order << w->objectName();
  EXPECT_EQ(order,
            (QStringList{"EdFechaInicial", "EdFechaFinal", "EdTipDoc", "EdConDoc", "ChkBasRete"}));
}

TEST_F(EntryPoints, GridAndQueryButtonWorkOnTheMovementDataset) {
  auto* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  auto* model =
      qobject_cast<db::DataSetTableModel*>(child<QTableView>(form, "DbgrNmDcmo")->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->objectName(), "DsNmNcmov");
  ASSERT_NE(model->DataSet(), nullptr);
  EXPECT_EQ(model->DataSet()->Name(), "QryNmNcmov");
  // The query button and the grid must share one dataset object, or a query made with the button
  // would not show in the grid.
  EXPECT_EQ(form->QSDBQbe1->Dataset(), model->DataSet());
  EXPECT_EQ(form->QSDBQbe1->Tag, 1);
  EXPECT_EQ(form->QSDBQbe1->ExcludedFields,
            (QStringList{"ACT_ESTA", "ACT_USUA", "ACT_HORA", "COD_EMPR", "FEC_PROC", "SUB_CUE1",
                         "SUB_CUE2", "SUB_CUE3", "SUB_CUE4", "SUB_CUE5", "COD_TREL", "POR_DIST",
                         "OBS_ERVA", "EST_MOVI"}));
}

// Adds a movement of company 1 in March 2024 with state 'P', the state pending() counts. The
// values are listed in the order their markers appear in the statement: date, account, nature,
// amount.
void addMovement(TestDatabase& db, int day, const char* cuenta, double valor, const char* nat) {
  db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CONT, COD_IPRO, TIP_CONT, "
                         "COD_CONC, COD_CCOS, COD_TERC, COD_CUEN, NAT_TRAN, VAL_BASE, VAL_TRAN, "
                         "EST_MOVI) VALUES (1, :F, 10, 1, 'N', 5, 100, 79123456, :C, :N, 0, :V, "
                         "'P')"),
          {dt(2024, 3, day), rtl::Variant(QString::fromUtf8(cuenta)),
           rtl::Variant(QString::fromUtf8(nat)), rtl::Variant::real(valor)});
}

// The form embedded in a host window as a person sees it, with a few movements listed. Set
// QNMDALVO_CAPTURA to a file name to keep the picture.
TEST_F(EntryPoints, EmbeddedFormListsTheMovements) {
  addMovement(database, 5, "510506", 1250000, "D");
  addMovement(database, 5, "237005", 50000, "C");
  addMovement(database, 20, "250505", 1200000, "C");
  QWidget host;
  host.resize(646, 580);
  auto* form = formOf(loadW(0, connecting()));
  ASSERT_NE(form, nullptr);
  form->setParent(&host);
  form->setGeometry(host.rect());

  auto* movements = dynamic_cast<SClientDataSet*>(form->QSDBQbe1->Dataset());
  ASSERT_NE(movements, nullptr);
  // The criteria as a user types them, then the list of their whole days.
  child<QLineEdit>(form, "EdFechaInicial")->setText(QStringLiteral("01/03/2024"));
  child<QLineEdit>(form, "EdFechaFinal")->setText(QStringLiteral("31/03/2024"));
  movements->Params().ParamByName(QStringLiteral("FECINIC")).SetValue(dt(2024, 3, 1));
  // The end parameter is the day after the typed date, 1 April for 31/03/2024, so that the last
  // day counts whole.
  movements->Params().ParamByName(QStringLiteral("FECFINA")).SetValue(dt(2024, 4, 1));
  movements->Open();
  child<QLineEdit>(form, "EdTipDoc")->setText(QStringLiteral("NC"));
  child<QLineEdit>(form, "EdConDoc")->setText(QStringLiteral("NOM1"));
  host.show();
  QApplication::processEvents();

  EXPECT_EQ(child<QTableView>(form, "DbgrNmDcmo")->model()->rowCount(), 3);
  EXPECT_EQ(child<QLabel>(form, "LblRegs")->text(), "Registros Seleccionados 3");
  // Amounts as money, the data unchanged, and the totals of what the grid lists below it.
  const QAbstractItemModel* grid = child<QTableView>(form, "DbgrNmDcmo")->model();
  // The field's index serves as the grid column, so the same field can be read formatted through
  // the model and raw through the dataset.
  const int valTran = movements->FieldByName(QStringLiteral("VAL_TRAN")).Index();
  EXPECT_EQ(grid->index(0, valTran).data().toString(), "1,250,000.00");
  EXPECT_EQ(grid->index(1, valTran).data().toString(), "50,000.00");
  EXPECT_EQ(movements->FieldByName(QStringLiteral("VAL_TRAN")).AsString(), "1250000");
  // The single debit is 1,250,000 and the credits are 50,000 + 1,200,000, so the two totals match.
  EXPECT_EQ(child<QLabel>(form, "LblTotales")->text(),
            "3 movimientos    Débitos: 1,250,000.00    Créditos: 1,250,000.00");
  // The picture shows the amounts beside their nature.
  child<QTableView>(form, "DbgrNmDcmo")
      ->scrollTo(grid->index(0, valTran), QAbstractItemView::PositionAtCenter);
  QApplication::processEvents();
  const QPixmap picture = host.grab();
  EXPECT_EQ(picture.size(), host.size());
  if (const char* file = std::getenv("QNMDALVO_CAPTURA")) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file)));
  }
  movements->Close();
  EXPECT_EQ(child<QLabel>(form, "LblTotales")->text(),
            "0 movimientos    Débitos: 0.00    Créditos: 0.00");
  // The host window owns the form now; unloading must still free it first.
  module().QOpUnLoadDll();
  EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("FrmNmDalvo")), nullptr);
}

// Counts how often an object is destroyed.
struct Destructions {
  // The lambda captures this, so the counter must outlive the watched object. A counter and not a
  // flag, so that a second destroyed signal would show. A null object leaves the count at 0.
  explicit Destructions(QObject* object) {
    if (object)
      QObject::connect(object, &QObject::destroyed, [this] { ++count; });
  }
  int count = 0;
};

// The host asks for the unload from inside the run's message pump: before the build counts its
// first record, in the middle, and after the last. The run stops as "Detener Proceso" stops it,
// cleans up and marks nothing; then the form and the data module are freed, each once.
class UnloadDuringARun : public ::testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    database.addCompany(1, QStringLiteral("PRIMERA"));
    for (int day = 1; day <= 5; ++day)
      addMovement(database, day, "510506", 1000 * day, "D");
    // With the scripted provider the run gets its confirmation and file name without a person, so
    // click() does not block on a dialog.
    vcl::SetDialogProvider(&dialogs);
    dialogs.confirmAnswer = vcl::ModalResult::Yes;
    dialogs.savePath = dir.filePath(QStringLiteral("plano.txt"));
  }
  void TearDown() override {
    // The unload comes first, so a dialog raised while the form closes would still reach the
    // script. The provider is then cleared because it points at a member about to be destroyed.
    module().QOpUnLoadDll();
    vcl::SetDialogProvider(nullptr);
  }

  TFrmFormaProcesos* load() {
    // The values stay in a local because z() points into their strings, which must live until
    // loadW returns.
    const appserver::ConnectionValues v = database.connectionValues();
    return formOf(loadW(
        0, {z(v.protocol), z(v.alias), z(v.server), z(v.user), z(v.password), u"1", u"", u""}));
  }

  long long pending() {
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'P'"))
        .toInt64();
  }

  // A file that cannot be opened, such as one the run removed, counts as 0 lines.
  int fileLines() {
    QFile file(*dialogs.savePath);
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
  }

  TestDatabase database{GetParam()};
  vcl::ScriptedDialogs dialogs;
  QTemporaryDir dir;
};

TEST_P(UnloadDuringARun, StopsTheRunMarksNothingAndFreesBothOnce) {
  const struct {
    const char* name;
    int afterRecords;
  } cases[] = {{"BeforeTheFirstRecord", 0}, {"InTheMiddle", 2}, {"AfterTheLast", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    TFrmFormaProcesos* loaded = load();
    ASSERT_NE(loaded, nullptr);
    loaded->setParent(&host); // embedded, as the host shows it
    host.show();
    QPointer<QWidget> form = loaded;
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DbgrNmDcmo"));
    auto* movements = qobject_cast<db::DataSetTableModel*>(grid->model())->DataSet();
    // The dataset's parent is the data module, which gives the test a way to watch an object the
    // module does not hand out.
    QPointer<QObject> dataModule = dynamic_cast<QObject*>(movements)->parent();
    ASSERT_NE(dataModule, nullptr);
    Destructions formGone(form), dataModuleGone(dataModule);
    form->findChild<QLineEdit*>(QStringLiteral("EdFechaInicial"))->setText("01/03/2024");
    form->findChild<QLineEdit*>(QStringLiteral("EdFechaFinal"))->setText("31/03/2024");
    loaded->QSDBQbe1->click();
    ASSERT_EQ(movements->RecordCount(), 5);

    bool aliveAfterUnload = false;
    // builtRecords() is -1 while there is no progress window, so even the case with 0 records
    // waits until the run has opened it. The second function then acts from inside the message
    // pump.
    PumpProbe probe([&] { return PumpProbe::builtRecords() >= c.afterRecords; },
                    [&] {
                      module().QOpUnLoadDll();
                      module().QOpUnLoadDll(); // a second one, still inside the run
                      aliveAfterUnload = !form.isNull() && !dataModule.isNull();
                      // A load before the run has returned would have its objects freed by this
                      // unload.
                      EXPECT_THROW(load(), rtl::Exception);
                    });
    // The whole run happens inside this click, with the probe's unloads in it. The form and data
    // module must survive until the run is done with them and be gone when the click returns.
    loaded->BitBtnAcepta->click();

    ASSERT_TRUE(probe.ran());
    EXPECT_TRUE(aliveAfterUnload); // the run still used them
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(dataModule.isNull());
    EXPECT_EQ(formGone.count, 1);
    EXPECT_EQ(dataModuleGone.count, 1);
    EXPECT_EQ(PumpProbe::builtRecords(), -1); // the progress window is gone too
    EXPECT_EQ(pending(), 5);
    // An upper bound and not an equality, because a removed file counts as 0. For the middle case
    // it allows at most 2 lines of the 5 movements.
    EXPECT_LE(fileLines(), c.afterRecords); // the build went no further
    EXPECT_EQ(host.findChildren<QWidget*>().size(), 0);

    module().QOpUnLoadDll(); // nothing left to unload
    dialogs.messages.clear();
  }
  // The cycle starts again.
  EXPECT_NE(load(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, UnloadDuringARun, bothEngines(), engineName);

} // namespace
