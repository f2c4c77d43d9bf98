/*
 * Checks that changeslash rewrites each backslash in place as a slash and leaves slash-only paths
 * unchanged.
 */
#include "gtest/gtest.h"
#include "toolkit/console/console.h"

namespace {

TEST(Changeslash, TurnsEveryBackslashIntoASlash) {
  char path[] = "a\\b\\c";
  changeslash(path);
  EXPECT_STREQ("a/b/c", path);
  char plain[] = "a/b.c";
  changeslash(plain);
  EXPECT_STREQ("a/b.c", plain);
}

}  // namespace
