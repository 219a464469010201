#pragma once
// Our statements mark parameters ":NAME"; PostgreSQL numbers them "$1".."$n". The translation
// also tells whether the text is a query, which the engine then runs read-only.
#include <QString>
#include <QStringList>

#include "host/appserver/AppServerExport.h"

namespace appserver {

struct PostgresStatementText {
  QString sql;          // the text with "$n" marks
  QStringList names;    // in order of first appearance; a name used twice is one parameter
  bool query = false;   // starts with SELECT, WITH, VALUES or TABLE and names no writing keyword
  bool several = false; // more than one statement
  bool empty = true;    // nothing but blanks, comments and ";"
};

// Quoted text, quoted names, comments and "::" casts are copied as they are.
APPSERVER_EXPORT PostgresStatementText translateStatement(const QString& sql);

} // namespace appserver
