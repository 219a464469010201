-- Tables added after the first schema. Each statement runs again harmlessly on a database
-- that has them, so an existing database is brought up to date by running this file.

-- The file that each marking run wrote, as the host saw it written (the movements keep the
-- run's stamp, but nothing else keeps the file's name).
CREATE TABLE IF NOT EXISTS TV_PLANO (
  COD_EMPR SMALLINT NOT NULL,
  ACT_HORA TIMESTAMP NOT NULL,
  ACT_USUA CHAR(8) NOT NULL DEFAULT '',
  NOM_ARCH VARCHAR(1024) NOT NULL DEFAULT '',
  PRIMARY KEY (COD_EMPR, ACT_HORA, ACT_USUA)
);
