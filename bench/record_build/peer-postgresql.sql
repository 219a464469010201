-- peer.sql for PostgreSQL in psql: the same lines from the same statement, in the server's own
-- functions (fixed text trimmed, the whole part of a double cut toward zero, cents rounded half
-- away from zero as the module does). Variables (psql -v): CODEMPR, FECINIC the range's first
-- midnight and FECFINA the midnight that ends it ('YYYY-MM-DD HH:MM:SS'), TIPDOC, CONDOC. Run with -A -t: psql ends every row with a line
-- feed, the statement puts the carriage return before it.
WITH
  parco AS (
    SELECT p.COD_REMI, p.cod_rete, p.cod_rtfi, p.cod_rtpl, d.COD_RTBO
    FROM NM_PARCO p, NM_PADEF d
    WHERE p.cod_empr = :CODEMPR AND d.COD_EMPR = :CODEMPR),
  mov AS (
    SELECT m.*,
      CASE WHEN rtrim(m.SUB_CUE1) <> '.' THEN rtrim(m.SUB_CUE1)
           WHEN rtrim(m.SUB_CUE2) <> '.' THEN rtrim(m.SUB_CUE2) ELSE '' END AS DOC,
      round(abs(m.VAL_TRAN)::numeric * 100)::bigint AS CENTS,
      date_trunc('day', m.FEC_PROC) + interval '1 day' AS DESDE,
      date_trunc('day', m.FEC_PROC) + interval '20 days' AS HASTA
    FROM NM_NCMOV m
    WHERE m.COD_EMPR = :CODEMPR AND m.FEC_PROC >= :'FECINIC' AND m.FEC_PROC < :'FECFINA'
      AND m.EST_MOVI = 'P'),
  rec AS (
    SELECT mov.*,
      CASE WHEN CENTS <> 0 AND VAL_TRAN < 0 THEN '-' ELSE '' END || (CENTS / 100)::text
        || lpad((CENTS % 100)::text, 2, '0') AS AMOUNT,
      CASE WHEN DOC = '' THEN NULL ELSE (
        SELECT COUNT(*) FROM (
          SELECT c.TIP_DIAS,
                 SUM(CASE WHEN c.TIP_DIAS = 'H' THEN 1 ELSE 0 END)
                   OVER (ORDER BY c.FEC_CALE ROWS UNBOUNDED PRECEDING) AS SEEN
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
              ORDER BY b.COD_PARE LIMIT 1)) w
        WHERE SEEN - CASE WHEN TIP_DIAS = 'H' THEN 1 ELSE 0 END < 5) END AS WALKED,
      CASE rtrim(TIP_CONT)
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
  rpad(:'TIPDOC', 4) || rpad(:'CONDOC', 4) || repeat(' ', 8)
  || to_char(FEC_PROC, 'DD/MM/YYYY')
  || rpad(rtrim(COD_CUEN), 16) || lpad(rtrim(CCO_RELA), 16)
  || right('0000000000000000' || COALESCE(trunc(COD_TERC)::bigint::text, ''), 16)
  || rpad(DOC, 4)
  || CASE WHEN DOC = '' THEN repeat(' ', 40)
     ELSE to_char(FEC_PROC, 'DD-MM-YYYY') || repeat(' ', 6) || '1 ' || repeat(' ', 2)
          || to_char(FEC_PROC, 'DD/MM/YYYY')
          || to_char(FEC_PROC + COALESCE(NULLIF(WALKED, 0), 5) * interval '1 day', 'DD/MM/YYYY')
     END
  || repeat(' ', 51)
  || CASE WHEN WITHHOLDING AND MAN_BASE = 'S' THEN lpad('1', 17) ELSE repeat(' ', 17) END
  || repeat(' ', 78)
  || CASE WHEN rtrim(NAT_TRAN) = 'D' THEN lpad(AMOUNT, 17) ELSE repeat(' ', 17) END
  || CASE WHEN rtrim(NAT_TRAN) = 'C' THEN lpad(AMOUNT, 17) ELSE repeat(' ', 17) END
  || rpad(btrim(COALESCE(NAME, rtrim(OBS_ERVA)), E' \t\n\r') || ' ' || to_char(FEC_PROC, 'YYYY-MM'), 64)
  || '1  ' || chr(13)
FROM rec
ORDER BY FEC_PROC, ID_MOVI;
