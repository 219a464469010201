// The ":NAME" scanner ends on every statement, its pieces cover the text exactly once, and the
// client side and the PostgreSQL translation name the same parameters.
#include "fuzz/FuzzText.h"
#include "host/appserver/PostgresStatementText.h"
#include "platform/db/SqlScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QString sql = fuzzText(data, size);
  db::SqlScanner scanner(sql);
  db::SqlToken token;
  qsizetype covered = 0;
  while (scanner.next(token)) {
    FUZZ_REQUIRE(token.start == covered && token.length > 0);
    covered += token.length;
    FUZZ_REQUIRE(covered <= sql.size());
    if (token.piece == db::SqlPiece::Parameter)
      FUZZ_REQUIRE(!scanner.text(token).isEmpty() && sql[token.start] == u':');
  }
  FUZZ_REQUIRE(covered == sql.size());

  QStringList client;
  for (const QString& name : db::statementParameterNames(sql))
    client << name;
  const appserver::PostgresStatementText translated = appserver::translateStatement(sql);
  FUZZ_REQUIRE(translated.names == client);
  return 0;
}
