#pragma once
// Running one set of cases on both engines:
//   INSTANTIATE_TEST_SUITE_P(Engines, Suite, bothEngines(), engineName);
#include <gtest/gtest.h>
#include <string>

#include "tests/support/TestDatabase.h"

inline auto bothEngines() {
  return ::testing::Values(Engine::Sqlite, Engine::Postgres);
}

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}
