#pragma once
// What the host reads of the module besides its records: the names of the widgets it drives and
// watches, and the texts it reads back from the count label and the closing message. The module
// names its widgets and writes its texts with these; the host finds and reads them with the same.
namespace contract {

// The process form's widgets that the host's export drives, in the order it uses them.
inline constexpr char kCompanyBox[] = "cmbEmpresa";
inline constexpr char kFromDateEdit[] = "EdFechaInicial";
inline constexpr char kToDateEdit[] = "EdFechaFinal";
inline constexpr char kQueryButton[] = "QSDBQbe1";
inline constexpr char kCountLabel[] = "LblRegs";
inline constexpr char kDocumentTypeEdit[] = "EdTipDoc";
inline constexpr char kDocumentConceptEdit[] = "EdConDoc";
inline constexpr char kWithholdingBasesBox[] = "ChkBasRete";
inline constexpr char kConnection[] = "DCOMCnction";
inline constexpr char kAcceptButton[] = "BitBtnAcepta";

// The progress window of a run, found by its class (the host window) or its name (the terminal
// progress), and the parts the terminal progress reads or presses.
inline constexpr char kProgressWindowClass[] = "TFrmInfoP50";
inline constexpr char kProgressWindow[] = "FrmInfoP50";
inline constexpr char kStopButton[] = "BDetenerProceso";
inline constexpr char kProgressGauge[] = "GBarraDeAvance";
inline constexpr char kLastErrorLabel[] = "LUltimoError";
inline constexpr char kCloseButton[] = "BSalir";

// The count label: this and the number of movements after a query, kNoneSelected once the
// query is closed. Its last word is the count.
inline constexpr char16_t kSelectedCount[] = u"Registros Seleccionados ";
inline constexpr char16_t kNoneSelected[] = u"Registros Seleccionados: 0";

// The closing message of a delivered file starts so and names the file up to its first line end.
inline constexpr char16_t kDelivered[] = u"Se genero correctamente el plano en la ruta: ";

// Lines of that message, one for each kind of value not written as it was:
// "<count> <phrase> (<fields>).", the phrase in the singular for a count of one.
struct AlterationPhrase {
  const char16_t* one;
  const char16_t* many;
};
inline constexpr AlterationPhrase kReplacedCharacters = {
    u"carácter no existe en la página de códigos y se escribió como '?'",
    u"caracteres no existen en la página de códigos y se escribieron como '?'"};
inline constexpr AlterationPhrase kCutValues = {u"valor no cabía en su columna y se cortó",
                                                u"valores no cabían en su columna y se cortaron"};

} // namespace contract
