/*
 * Holds the fixed table that ties provider names to the statements kept on the server. An entry
 * with an empty statement, as the first four have, leaves the command text to the client; the
 * others are single SELECT statements whose values come in through ":NAME" parameters. The
 * parameter names differ from entry to entry (:CODEMPR, :PSM_COD_EMPR, :P_COD_EMPR), and whoever
 * binds them must use the spelling of that entry.
 */
#include "host/appserver/Provider.h"

namespace appserver {

// The two counts of marked movements use :DESDE and :HASTA differently. DtsPNmNcmovMarcados
// compares them with the stamp ACT_HORA and includes both ends; DtsPNmNcmovMarcadosEnRango
// compares them with FEC_PROC and leaves the upper end out, so a run over 1 to 31 January needs 1
// February as :HASTA.
const std::vector<Provider>& moduleProviders() {
  // Built at the first call and shared by later ones. Long statements are joined from adjacent
  // literals, so each piece but the last must end in a blank, or two words would run together.
  static const std::vector<Provider> providers = {
      {QStringLiteral("DtsPNmNcmov"), {}},
      {QStringLiteral("DtsPNmAcumu"), {}},
      {QStringLiteral("DtsPGeneral"), {}},
      {QStringLiteral("DtsPError"), {}},
      {QStringLiteral("DtsPGnEmpre"),
       QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE ORDER BY COD_EMPR")},
      {QStringLiteral("DtsPNmParco"),
       QStringLiteral(
           "SELECT cod_empr, cod_pens, cod_volu, cod_salu, cod_fons, cod_rete, cod_vact, "
           "cod_vacd, cod_vacr, cod_pri1, cod_pri2, cod_cesa, cod_cesd, cod_intc, cod_inde, "
           "cod_suel, cod_con1, cod_con2, cod_con3, cod_inte, cod_tran, cod_alim, cod_cscg, "
           "cod_rtpl, cod_rtfi, cod_rtre, cod_fore, cod_pere, cod_sare, act_usua, act_hora, "
           "act_esta, CAS_CONT, COD_REMI, COD_RMRE, COD_RMPL FROM NM_PARCO WHERE COD_EMPR = "
           ":CODEMPR")},
      {QStringLiteral("DtsPNmConce"),
       QStringLiteral("SELECT COD_CONC, NOM_CONC FROM NM_CONCE "
                      "WHERE COD_EMPR = :PSM_COD_EMPR AND COD_CONC = :PSM_COD_CONC")},
      {QStringLiteral("DtsPNmBepro"),
       QStringLiteral("SELECT COD_PROV, NOM_PROV, IND_PROV, TIP_PROV, COD_CONC FROM NM_BEPRO "
                      "WHERE COD_EMPR = :CODEMPR ORDER BY IND_PROV, COD_PROV")},
      {QStringLiteral("DtsPNmNcmco"),
       QStringLiteral("SELECT COD_EMPR, COD_CONT, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, "
                      "SUB_CUE4, SUB_CUE5, NOM_CUEN, MAN_BASE FROM NM_NCMCO "
                      "WHERE COD_EMPR = :PSMCOD_EMPR AND COD_CUEN = :PSTCOD_CUEN "
                      "AND SUB_CUE1 = :PSTSUB_CUE1 AND SUB_CUE2 = :PSTSUB_CUE2 "
                      "AND SUB_CUE3 = :PSTSUB_CUE3 AND SUB_CUE4 = :PSTSUB_CUE4 "
                      "AND SUB_CUE5 = :PSTSUB_CUE5 ORDER BY COD_CONT")},
      {QStringLiteral("DtsPNmPadef"),
       QStringLiteral("SELECT COD_RTBO FROM NM_PADEF WHERE COD_EMPR = :P_COD_EMPR")},
      // For the host's summary: the movements one run marked, by the stamp it left on them.
      {QStringLiteral("DtsPNmNcmovMarcados"),
       QStringLiteral("SELECT COUNT(*) AS MARCADOS FROM NM_NCMOV WHERE EST_MOVI = 'G' "
                      "AND ACT_ESTA = 'M' AND ACT_USUA = :ACT_USUA "
                      "AND ACT_HORA >= :DESDE AND ACT_HORA <= :HASTA")},
      // The same, where the host knows the run's update: only its company and dates, through the
      // index of state and date, with its exact stamp; a history of other runs is not walked.
      {QStringLiteral("DtsPNmNcmovMarcadosEnRango"),
       QStringLiteral("SELECT COUNT(*) AS MARCADOS FROM NM_NCMOV WHERE EST_MOVI = 'G' "
                      "AND FEC_PROC >= :DESDE AND FEC_PROC < :HASTA AND COD_EMPR = :CODEMPR "
                      "AND ACT_ESTA = 'M' AND ACT_USUA = :ACT_USUA AND ACT_HORA = :MARCA")},
      {QStringLiteral("DtsPNcmco"),
       QStringLiteral("SELECT MAN_BASE FROM NM_NCMCO "
                      "WHERE COD_EMPR = :PSMCOD_EMPR AND COD_CONT = :PSMCOD_CONT "
                      "AND COD_CUEN = :PSTCOD_CUEN AND SUB_CUE1 = :PSTSUB_CUE1 "
                      "AND SUB_CUE2 = :PSTSUB_CUE2 AND SUB_CUE3 = :PSTSUB_CUE3 "
                      "AND SUB_CUE4 = :PSTSUB_CUE4 AND SUB_CUE5 = :PSTSUB_CUE5")},
  };
  // The reference stays valid until the program ends, as nothing changes the table after it is
  // built.
  return providers;
}

} // namespace appserver
