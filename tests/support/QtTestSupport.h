#pragma once
// What the tests that show windows share (the program's QApplication is made by its main,
// TestMain.h): a click that arrives the way a user's does, handled only when the message queue
// is pumped.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include "tests/support/LoadedModule.h"

void PostClick(QAbstractButton* button);
