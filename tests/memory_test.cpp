/*
 * Drives the allocation wrappers through forced failures and zero sizes: on failure ZORV_malloc
 * reports and returns null, while ZORV_gmalloc reports and ends the process.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "memory.h"
#include "testhost.h"

TEST(Memory, MallocFailureReportsAndReturnsNull) {
  testhost::Clear();
  ZORV_FailAllocations(1);
  EXPECT_EQ(ZORV_malloc(16), nullptr);
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "Error allocating memory!");
  // Only the one allocation failed.
  void *p = ZORV_malloc(16);
  EXPECT_NE(p, nullptr);
  ZORV_free(p);
  EXPECT_EQ(testhost::errors.size(), 1u);
}

// Standard C lets malloc(0) return null, which a caller would take for a failure.
TEST(Memory, ZeroBytesStillGivesAPointer) {
  void *p = ZORV_malloc(0);
  EXPECT_NE(p, nullptr);
  ZORV_free(p);
  void *g = ZORV_gmalloc(0);
  EXPECT_NE(g, nullptr);
  ZORV_gfree(g);
}

namespace {
// The child of the death test shows the reported error on its way out.
void ShowLastError() {
  // The death test's statement runs in a child process, so its error list never reaches the
  // parent; stderr is what the pattern is matched against.
  if (!testhost::errors.empty()) std::fprintf(stderr, "[%s]", testhost::errors.back().c_str());
}
}  // namespace

TEST(MemoryDeathTest, GmallocFailureExitsWithCodeOne) {
  EXPECT_EXIT(
      {
        std::atexit(ShowLastError);
        ZORV_FailAllocations(1);
        ZORV_gmalloc(64);
      },
      ::testing::ExitedWithCode(1), "\\[Error allocating memory!  Doing a hard exit\\.\\]");
}
