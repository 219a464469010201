#pragma once
// Texts of the movement's numbers as the interface file carries them.
#include <QString>
#include <optional>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

// Whole units followed by two digits of hundredths, with no separators: 2.75 gives "275",
// 7 gives "700". The value is rounded to whole cents first, so hundredths that round up carry
// into the units (2.996 gives "300"); a negative amount is a minus sign and its magnitude.
QString amountText(double value);

// The largest magnitude whose cents a double still holds exactly (2^53 cents).
constexpr double kLargestAmount = 9007199254740992.0 / 100;

// The amount text of a value that is a number, at most kLargestAmount in magnitude, and whose
// text has at most `width` characters; nothing for any other value (NaN, infinite, too large),
// whose text would be no amount or not the amount stored.
std::optional<QString> amountTextWithin(double value, int width);

// The same text with blanks before it up to the width, as the amount's column holds it.
std::optional<QString> amountColumnText(double value, int width);

// What an amount column holds for a movement: a number, NULL, or a value that reads as none.
struct AmountValue {
  enum class Kind { Number, Empty, Unreadable } kind = Kind::Empty;
  double number = 0;
};
AmountValue amountValue(const rtl::Variant& value);

// The general decimal text of a third-party code; empty for no value.
QString thirdPartyText(const rtl::Variant& value);

// A movement as the messages name it: "movimiento del 13/01/2024, cuenta 510505, tercero 80012345"
// ("sin tercero" when it has none).
QString movementText(rtl::TDateTime fecProc, const QString& account,
                     const rtl::Variant& thirdParty);
