#pragma once
// Splits a statement into the pieces that decide where its ":NAME" parameters are. The client
// side (which values to send) and the server side (where to bind them) both read statements
// through this one scanner, so they always agree on which marks are parameters.
//
// The rules, the common ground of the engines we speak to:
// - "--" starts a comment to the end of the line; "/*" one to its matching "*/" (they nest);
// - '...' is text and "..." a quoted name, a doubled quote standing for one inside; in E'...'
//   text a backslash escapes the next character; $$...$$ and $tag$...$tag$ are text;
// - an unclosed comment or quote runs to the end of the statement;
// - "::" is a cast, never the start of a parameter;
// - ":NAME" is a parameter when NAME starts with a letter or "_" and goes on with letters,
//   digits and "_"; whatever stands before the colon (a name, a bracket, a comma) does not
//   matter, and the name ends at the first other character. A colon followed by anything else
//   (a digit, a blank, the end) is just a colon.
#include <QStringView>
#include <vector>

#include "platform/db/DbExport.h"

namespace db {

enum class SqlPiece { Comment, Quoted, Cast, Parameter, Word, Other };

struct SqlToken {
  SqlPiece piece = SqlPiece::Other;
  qsizetype start = 0;
  qsizetype length = 0;
};

class DB_API SqlScanner {
public:
  explicit SqlScanner(QStringView sql) : sql_(sql) {}
  // The next piece, or false at the end. Other is one character; every piece has at least one.
  bool next(SqlToken& token);
  // The text of a piece; for a parameter, its name without the colon.
  QStringView text(const SqlToken& token) const;

private:
  qsizetype pieceLength(SqlPiece& piece) const;
  qsizetype commentLength() const;
  qsizetype quotedLength() const;

  QStringView sql_;
  qsizetype at_ = 0;
};

// The ":NAME" parameters of a statement, in order of first appearance; a name used twice (in
// any letter case) is one parameter.
DB_API std::vector<QString> statementParameterNames(QStringView sql);

} // namespace db
