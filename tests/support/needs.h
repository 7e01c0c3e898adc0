// Tests that need a tool or a device this machine may lack (a program in
// PATH, a video driver, a sound device with EAX). Where the suite may run in
// part, a missing one skips the test, saying what is missing; where it must
// run whole (TARVEK_TESTS_COMPLETE set, as CI sets it), the test fails
// instead, naming what is missing, so that nothing goes unrun unseen.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace test {

// True when a missing tool or device fails the test rather than skipping it.
bool MissingFailsTheTest();
// The names (separated by spaces) not found in PATH, "" when none is missing.
std::string MissingPrograms(const std::string& names);

}  // namespace test

// In a test body or a fixture's SetUp (it returns from the function when
// what is needed is missing).
#define TEST_NEEDS(have, what)                                                                   \
  if (have) {                                                                                    \
  } else if (::test::MissingFailsTheTest())                                                      \
    GTEST_FAIL() << "missing " << (what) << " (TARVEK_TESTS_COMPLETE: nothing may be skipped)"; \
  else                                                                                           \
    GTEST_SKIP() << "missing " << (what)

// Every program named (separated by spaces) is in PATH.
#define TEST_NEEDS_PROGRAMS(names) TEST_NEEDS(::test::MissingPrograms(names).empty(), ::test::MissingPrograms(names))
