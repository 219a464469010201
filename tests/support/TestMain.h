#pragma once
// The main of every test program. Its application object lives on main's stack and is destroyed
// before main returns, ahead of the exit handlers in which Qt tears down what it keeps; one made
// by new or held in a static would be destroyed after them, or never.
#include <gtest/gtest.h>

#include <memory>

// Runs the program's cases with the application object that make returns.
template <class Make> int runTests(int& argc, char** argv, Make make) {
  ::testing::InitGoogleTest(&argc, argv);
  const auto application = make();
  return RUN_ALL_TESTS();
}
