#pragma once
// A text an engine gives in UTF-8, added to a row being packed. Nearly every text of the suite is
// Latin-1 (ASCII and the accented letters of Spanish), and such a text goes into the row from the
// engine's bytes, one byte a character, without a text object made for it on the way.
#include <string>
#include <string_view>

#include "host/appserver/AppServerExport.h"
#include "platform/db/Row.h"

namespace appserver {

// Adds the text as QString::fromUtf8 reads it; a fixed text (CHAR) without its trailing blanks.
// scratch is room the caller keeps from text to text.
APPSERVER_EXPORT void appendUtf8Text(db::RowBuilder& row, std::string_view utf8, bool fixed,
                                     std::string& scratch);

} // namespace appserver
