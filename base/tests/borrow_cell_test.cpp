/*
 * Checks BorrowCell's run-time borrow rules. Shared borrows may coexist, an exclusive borrow
 * allows no other, and each borrow ends when its guard leaves scope.
 */
#include <gtest/gtest.h>

#include "base/borrow_cell.hpp"

namespace tavrendol::base {
namespace borrow_cell_cases {

TEST(BorrowCell, SharedBorrowsMayOverlapAndReleaseOnScopeExit) {
  BorrowCell<int> cell(1);
  {
    auto a = cell.borrow();
    auto b = cell.borrow();
    EXPECT_EQ(*a + *b, 2);
  }
  *cell.borrow_mut() = 5;
  EXPECT_EQ(*cell.borrow(), 5);
}

TEST(BorrowCellDeathTest, NestedBorrowsAreFatal) {
  BorrowCell<int> cell(1);
  // Each block runs in a child process that must die with the quoted message. The message names
  // the borrow already held, so a second borrow_mut reports "already borrowed" whether the first
  // borrow was shared or exclusive.
  EXPECT_DEATH(
      {
        auto shared = cell.borrow();
        auto exclusive = cell.borrow_mut();
      },
      "fatal: already borrowed");
  EXPECT_DEATH(
      {
        auto exclusive = cell.borrow_mut();
        auto shared = cell.borrow();
      },
      "fatal: already mutably borrowed");
  EXPECT_DEATH(
      {
        auto first = cell.borrow_mut();
        auto second = cell.borrow_mut();
      },
      "fatal: already borrowed");
}

TEST(BorrowCell, TakeLeavesADefaultValueAndGetLooksBetweenBorrows) {
  BorrowCell<int> cell(3);
  { *cell.borrow_mut() += 1; }
  EXPECT_EQ(cell.get(), 4);
  EXPECT_FALSE(cell.is_borrowed());
  EXPECT_EQ(cell.take(), 4);
  EXPECT_EQ(cell.get(), 0);
}

}  // namespace
}  // namespace tavrendol::base
