// The bounded undo stack and what a derived class can change through its overridable operations.
#include "undo/uUndoStack.h"

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "platform/QuorvelError.h"

namespace {

// Gives each number its own text, T(3) being "T3", so a popped value tells which push it came
// from.
std::string T(int i) { return std::string("T").append(std::to_string(i)); }

TEST(UndoStack, DefaultDepthTenDropsTheOldest) {
  TUndoStack stack;
  // The eleventh push finds ten entries and drops T1, which leaves T11 down to T2 for the pops
  // below.
  for (int i = 1; i <= 11; ++i) stack.Push(T(i));
  EXPECT_EQ(stack.Count(), 10);
  EXPECT_TRUE(stack.IsFull());
  for (int i = 11; i >= 2; --i) EXPECT_EQ(stack.Pop(), T(i));
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(ErrorOf([&] { stack.Pop(); }), "Stack already Empty!");
  EXPECT_EQ(stack.Count(), 0);
}

TEST(UndoStack, PushPopAndClear) {
  TUndoStack stack(3);
  stack.Push("a\r\n\r\n");
  EXPECT_FALSE(stack.IsEmpty());
  EXPECT_EQ(stack.Pop(), "a\r\n\r\n");
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_FALSE(stack.IsFull());
  EXPECT_EQ(stack.Count(), 0);

  stack.Clear();  // empty: nothing happens
  for (int i = 1; i <= 3; ++i) stack.Push(T(i));
  stack.Clear();
  EXPECT_TRUE(stack.IsEmpty());
  // Four pushes at depth 3 drop T4 and keep T5 to T7.
  for (int i = 4; i <= 7; ++i) stack.Push(T(i));  // the depth survives Clear
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Pop(), T(7));
  EXPECT_EQ(stack.Pop(), T(6));
  EXPECT_EQ(stack.Pop(), T(5));
}

TEST(UndoStack, DepthOneKeepsTheNewest) {
  TUndoStack stack(1);
  stack.Push("a");
  stack.Push("b");
  EXPECT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Pop(), "b");
  EXPECT_TRUE(stack.IsEmpty());
}

TEST(UndoStack, DepthZeroRefusesEveryPush) {
  TUndoStack stack(0);
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_TRUE(stack.IsFull());
  // A depth of zero is empty and full at once, so the push fails while making room: the text is
  // the one DropOldest gives, not Pop's with its capital E.
  EXPECT_EQ(ErrorOf([&] { stack.Push("a"); }), "Stack already empty!");
  EXPECT_EQ(stack.Count(), 0);
}

TEST(UndoStack, EmptyStackErrorsDifferInOneLetter) {
  TUndoStack stack;
  EXPECT_EQ(ErrorOf([&] { stack.DropOldest(); }), "Stack already empty!");
  EXPECT_EQ(ErrorOf([&] { stack.Pop(); }), "Stack already Empty!");
}

TEST(UndoStack, NegativeDepthFailsConstruction) {
  EXPECT_EQ(ErrorOf([] { TUndoStack stack(-1); }), "List capacity out of bounds (-1)");
}

// Push, Pop and the argument-less construction reach the operations a derived class replaces.
class TRecordingStack : public TUndoStack {
 public:
  using TUndoStack::TUndoStack;
  bool NeverFull = false;
  bool AlwaysEmpty = false;
  int Drops = 0;
  // Counts before calling the base, so a drop that throws is counted too.
  void DropOldest() override {
    ++Drops;
    TUndoStack::DropOldest();
  }
  bool IsFull() const override { return !NeverFull && TUndoStack::IsFull(); }
  bool IsEmpty() const override { return AlwaysEmpty || TUndoStack::IsEmpty(); }
};

TEST(UndoStack, OverriddenOperationsChangePushAndPop) {
  TRecordingStack stack;
  // Pushes 11 and 12 each find the stack full, hence two drops.
  for (int i = 1; i <= 12; ++i) stack.Push(T(i));
  EXPECT_EQ(stack.Count(), 10);  // the argument-less construction gave depth 10
  EXPECT_EQ(stack.Drops, 2);

  // Push trusts the overridden IsFull: told there is room, it drops nothing and the count passes
  // the depth, 10 to 11.
  stack.NeverFull = true;
  stack.Push(T(13));
  EXPECT_EQ(stack.Count(), 11);
  EXPECT_EQ(stack.Drops, 2);

  // Pop likewise asks the overridden IsEmpty and refuses although 11 entries are held; the
  // unchanged count shows that none was removed before the error.
  stack.AlwaysEmpty = true;
  EXPECT_EQ(ErrorOf([&] { stack.Pop(); }), "Stack already Empty!");
  EXPECT_EQ(stack.Count(), 11);
}

}  // namespace
