#pragma once
// What the tests that show windows share: one QApplication for the program, and a click that
// arrives the way a user's does, handled only when the message queue is pumped.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include "tests/support/LoadedModule.h"

class QtEnvironment : public ::testing::Environment {
public:
  void SetUp() override { ensureApplication(); }
};

inline const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void PostClick(QAbstractButton* button);
