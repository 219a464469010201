-- The interface records as a database user would make them with the sqlite3 tool alone: the
-- pending movements of the range with their concept, account and entity names, one
-- fixed-width line each (CR LF, the record's last column one character short, as the file).
-- Parameters (.parameter set): :CODEMPR company, :FECINIC the range's first midnight and
-- :FECFINA the midnight that ends it, 'YYYY-MM-DD HH:MM:SS',
-- :TIPDOC and :CONDOC the document type and concept.
-- The due date is a correlated subquery per support document: the rows of the company's first
-- business-day calendar in the 20 days after the process day, walked until five "H" days.
.headers off
.mode list
.separator "" "\r\n"
WITH
  parco AS (
    SELECT p.COD_REMI, p.cod_rete, p.cod_rtfi, p.cod_rtpl, d.COD_RTBO
    FROM NM_PARCO p, NM_PADEF d
    WHERE p.cod_empr = :CODEMPR AND d.COD_EMPR = :CODEMPR),
  mov AS (
    SELECT m.*,
      CASE WHEN rtrim(m.SUB_CUE1) <> '.' THEN rtrim(m.SUB_CUE1)
           WHEN rtrim(m.SUB_CUE2) <> '.' THEN rtrim(m.SUB_CUE2) ELSE '' END AS DOC,
      CAST(round(abs(m.VAL_TRAN) * 100) AS INTEGER) AS CENTS,
      datetime(date(m.FEC_PROC), '+1 day') AS DESDE,
      datetime(date(m.FEC_PROC), '+20 days') AS HASTA
    FROM NM_NCMOV m
    WHERE m.COD_EMPR = :CODEMPR AND m.FEC_PROC >= :FECINIC AND m.FEC_PROC < :FECFINA
      AND m.EST_MOVI = 'P'),
  rec AS (
    SELECT mov.*,
      CASE WHEN CENTS <> 0 AND VAL_TRAN < 0 THEN '-' ELSE '' END || (CENTS / 100)
        || printf('%02d', CENTS % 100) AS AMOUNT,
      CASE WHEN DOC = '' THEN NULL ELSE (
        SELECT COUNT(*) FROM (
          SELECT c.TIP_DIAS,
                 SUM(c.TIP_DIAS = 'H') OVER (ORDER BY c.FEC_CALE ROWS UNBOUNDED PRECEDING) AS SEEN
          FROM GN_CALEN c
          WHERE c.COD_EMPR = :CODEMPR AND c.INI_TIPC = 'BI'
            AND c.FEC_CALE BETWEEN mov.DESDE AND mov.HASTA
            AND c.COD_TIPC = (
              SELECT b.COD_PARE FROM NM_PARES b
              WHERE b.COD_EMPR = :CODEMPR AND b.DIA_TOMA = 'C'
                AND EXISTS (SELECT 1 FROM GN_CALEN a
                            WHERE a.COD_EMPR = b.COD_EMPR AND a.INI_TIPC = 'BI'
                              AND a.COD_TIPC = b.COD_PARE
                              AND a.FEC_CALE BETWEEN mov.DESDE AND mov.HASTA)
              ORDER BY b.COD_PARE LIMIT 1))
        WHERE SEEN - (TIP_DIAS = 'H') < 5) END AS WALKED,
      CASE TIP_CONT
        WHEN 'N' THEN (SELECT rtrim(NOM_CONC) FROM NM_CONCE
                       WHERE COD_EMPR = :CODEMPR AND COD_CONC = mov.COD_CONC)
        WHEN 'S' THEN (SELECT 'SEGURIDAD SOCIAL ' || rtrim(NOM_CUEN) FROM NM_NCMCO
                       WHERE COD_EMPR = :CODEMPR AND COD_CUEN = mov.COD_CUEN
                         AND SUB_CUE1 = mov.SUB_CUE1 AND SUB_CUE2 = mov.SUB_CUE2
                         AND SUB_CUE3 = mov.SUB_CUE3 AND SUB_CUE4 = mov.SUB_CUE4
                         AND SUB_CUE5 = mov.SUB_CUE5
                       ORDER BY COD_CONT LIMIT 1)
        WHEN 'P' THEN (SELECT 'PROVISIONES ' || rtrim(NOM_PROV) FROM NM_BEPRO
                       WHERE COD_EMPR = :CODEMPR AND IND_PROV = 'P' AND COD_PROV = mov.COD_CONC)
        WHEN 'A' THEN (SELECT 'PARAFISCALES ' || rtrim(NOM_PROV) FROM NM_BEPRO
                       WHERE COD_EMPR = :CODEMPR AND IND_PROV = 'A' AND COD_PROV = mov.COD_CONC)
      END AS NAME,
      EXISTS (SELECT 1 FROM parco
              WHERE mov.COD_CONC IN (COD_REMI, cod_rete, cod_rtfi, COD_RTBO, cod_rtpl))
        AS WITHHOLDING,
      (SELECT rtrim(MAN_BASE) FROM NM_NCMCO
       WHERE COD_EMPR = :CODEMPR AND COD_CONT = mov.COD_CONT AND COD_CUEN = mov.COD_CUEN
         AND SUB_CUE1 = mov.SUB_CUE1 AND SUB_CUE2 = mov.SUB_CUE2 AND SUB_CUE3 = mov.SUB_CUE3
         AND SUB_CUE4 = mov.SUB_CUE4 AND SUB_CUE5 = mov.SUB_CUE5) AS MAN_BASE
    FROM mov)
SELECT
  printf('%!-4.4s', :TIPDOC) || printf('%!-4.4s', :CONDOC) || printf('%8s', '')
  || strftime('%d/%m/%Y', FEC_PROC)
  || printf('%!-16.16s', rtrim(COD_CUEN)) || printf('%!16.16s', rtrim(CCO_RELA))
  || substr('0000000000000000' || COALESCE(CAST(CAST(COD_TERC AS INTEGER) AS TEXT), ''), -16)
  || printf('%!-4.4s', DOC)
  || CASE WHEN DOC = '' THEN printf('%40s', '')
     ELSE strftime('%d-%m-%Y', FEC_PROC) || printf('%6s', '') || '1 ' || printf('%2s', '')
          || strftime('%d/%m/%Y', FEC_PROC)
          || strftime('%d/%m/%Y', FEC_PROC, '+' || COALESCE(NULLIF(WALKED, 0), 5) || ' days') END
  || printf('%51s', '')
  || CASE WHEN WITHHOLDING AND MAN_BASE = 'S' THEN printf('%17s', '1') ELSE printf('%17s', '') END
  || printf('%78s', '')
  || CASE WHEN rtrim(NAT_TRAN) = 'D' THEN printf('%17s', AMOUNT) ELSE printf('%17s', '') END
  || CASE WHEN rtrim(NAT_TRAN) = 'C' THEN printf('%17s', AMOUNT) ELSE printf('%17s', '') END
  || printf('%!-64.64s', trim(COALESCE(NAME, rtrim(OBS_ERVA)), char(32, 9, 10, 13)) || ' '
                         || strftime('%Y-%m', FEC_PROC))
  || '1  '
FROM rec
ORDER BY FEC_PROC, ID_MOVI;
