#pragma once
// The interface data module: the remote datasets the module reads, the in-memory record set of
// interface records, the run flags, and the routines that build, write and mark.
#include <QHash>
#include <QObject>
#include <memory>

#include "generation/AlteredValues.h"
#include "generation/PendingFile.h"
#include "generation/RunForm.h"
#include "host/components/SClientDataSet.h"
#include "platform/db/ClientDataSet.h"

class AnsiEncoder;
class SDCOMConnection;

class TDtmNmDalvo : public QObject {
  Q_OBJECT
public:
  explicit TDtmNmDalvo(QObject* owner = nullptr);
  ~TDtmNmDalvo() override;

  SClientDataSet* QryNmNcmov;
  SClientDataSet* QryNmParco;
  SClientDataSet* QryNmConce;
  SClientDataSet* QryNmBepro;
  SClientDataSet* QryNmNcmco;
  SClientDataSet* QryNmPadef;
  SClientDataSet* QryNmAcumu;
  SClientDataSet* QryNcmco;
  db::TClientDataSet CdsPlano{QStringLiteral("CdsPlano")};

  bool gBlCambiarEstado = false; // the run marks the exported movements as generated
  bool gBoBasRete = false;       // carry the withholding bases

  void DataModuleCreate(QObject* sender);
  void QryNmNcmovAfterOpen(db::TDataSet& dataSet);
  void QryNmNcmovAfterClose(db::TDataSet& dataSet);

  // The form that runs the data module; every remote dataset asks the server behind its
  // connection. Null unbinds: the count label is then left alone.
  void BindForm(RunForm* form);

  void LLenarCDS();
  void ConsultarNmncmco(int pSmCodCont, const QString& pStCodCuen, const QString& pStSubCue1,
                        const QString& pStSubCue2, const QString& pStSubCue3,
                        const QString& pStSubCue4, const QString& pStSubCue5);
  QString FormatoCampo(const QString& Valor, const QString& Aling, const QString& Relleno,
                       int Long);
  void ExpTXT(db::TDataSet& DataSet, const QString& Arq);
  void GenerarPlano(const QString& Archivo);
  // The state update derived from the movement query's selection condition.
  QString SentenciaActualizacion() const;
  bool EnEntornoDesarrollo();

private:
  rtl::TDateTime SumarDiasHabiles(int pSmDias, rtl::TDateTime pDtFecha);
  // The interface file's bytes into the file: a line per record of the dataset, in the ANSI
  // code page.
  void EscribirTXT(db::TDataSet& DataSet, PendingFile& file);
  struct FileRun; // the interface file as its lines are made (ExpTXT.cpp)
  void writeLines(FileRun& out, db::TDataSet& DataSet);
  void writeLine(FileRun& out, db::TDataSet& DataSet);
  void countReplaced(db::TDataSet& DataSet, AnsiEncoder& encoder, QStringView line,
                     const std::vector<qsizetype>& lengths);
  // A run's records go to its file as they are built, a batch at a time, so that they are not
  // all held beside the movements; LLenarCDS alone keeps every record.
  void handOverRecords();
  rtl::Variant ComprobacionMovimientos(int records) const;
  void MarcarGenerados(int records);

  struct RecordRun; // what one record build finds once (LLenarCDS.cpp)
  struct BaseIndicatorParams;
  const BaseIndicatorParams* baseIndicator_ = nullptr; // found once for the run in progress
  // The support document a movement's first subaccounts name, and its dates, as their columns
  // take them.
  struct SupportDocument {
    QString code, number, term, issued, due;
  };
  void buildRecord(RecordRun& run, int movement);
  SupportDocument supportDocument(RecordRun& run, rtl::TDateTime fecProc, const QString& sub1,
                                  const QString& sub2);
  rtl::TDateTime dueDate(rtl::TDateTime fecProc);

  QHash<double, rtl::TDateTime> dueDates_; // due date by base day, for one run
  FileRun* fileRun_ = nullptr;             // the file a run's records go to as they are built
  int recordsBuilt_ = 0;                   // by the last build, handed over or not
  AlteredValues alteredValues_;            // what the last run cut or could not encode

  std::vector<SClientDataSet*> remoteDataSets() const;
  void showCount(const QString& text);

  RunForm* form_ = nullptr;
};

// The module's one data module, empty until the first load.
extern TDtmNmDalvo* DtmNmDalvo;
