#pragma once
// A checked update in the form that returns, for each row it changes, the values the check
// digests, so the rows are walked once. A checked column the update does not assign is returned
// as the update (and any trigger) left it: a change to it makes the check refuse. One it assigns
// (or names in its SET at all) is returned as it was before, from the same snapshot, through a
// join on the row's address.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "host/appserver/Database.h"

namespace appserver {

struct ReturningUpdate {
  QString sql;
  bool joinsOld = false; // reads the assigned columns' old values through the join
};

// The head is the update up to its condition ("UPDATE <table> SET ..."), the condition the rest
// ("WHERE ..." or nothing); types are the checked columns'. Nothing when the update is not of the
// plain form this rewrite reads exactly (a quoted name, a FROM or RETURNING of its own, a ";").
std::optional<ReturningUpdate> returningUpdate(const QString& head, const QString& condition,
                                               const QString& table, const QStringList& columns,
                                               const std::vector<ColumnType>& types);

} // namespace appserver
