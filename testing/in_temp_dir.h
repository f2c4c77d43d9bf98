// A test fixture that works in a fresh directory of its own: the current
// directory for the test's duration, removed with its contents afterwards,
// so that the names a test uses stay short and never meet another test's.
#ifndef TAVORIN_TESTING_IN_TEMP_DIR_H_
#define TAVORIN_TESTING_IN_TEMP_DIR_H_

#include <unistd.h>

#include "gtest/gtest.h"
#include "testing/temp_dir.h"

namespace tavorin::testing {

class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, getcwd(saved_, sizeof saved_));
    ASSERT_EQ(0, chdir(dir_.path().c_str()));
  }
  void TearDown() override { EXPECT_EQ(0, chdir(saved_)); }

  TempDir dir_;

 private:
  char saved_[4096];
};

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_IN_TEMP_DIR_H_
