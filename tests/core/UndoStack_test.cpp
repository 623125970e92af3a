// The bounded undo stack and what a derived class can change through its overridable operations.
#include "undo/UndoStack.h"

#include <gtest/gtest.h>

#include <memory>

#include "ErrorOf.h"
#include "platform/QuorvelError.h"

namespace {

std::string T(int i) { return std::string("T").append(std::to_string(i)); }

// Pushes past the depth drop the oldest; pops give back the newest first, then the stack is
// empty. Depth -1 stands for the argument-less construction.
TEST(UndoStack, KeepsTheNewestUpToItsDepth) {
  const struct {
    int Depth, Pushes, Kept;
  } cases[] = {{-1, 11, 10}, {1, 2, 1}, {3, 3, 3}, {3, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Depth);
    auto stack = c.Depth < 0 ? std::make_unique<TUndoStack>() : std::make_unique<TUndoStack>(c.Depth);
    for (int i = 1; i <= c.Pushes; ++i) stack->Push(T(i));
    EXPECT_EQ(stack->Count(), c.Kept);
    EXPECT_EQ(stack->IsFull(), c.Kept == (c.Depth < 0 ? 10 : c.Depth));
    EXPECT_EQ(stack->Top(), T(c.Pushes));
    for (int i = c.Pushes; i > c.Pushes - c.Kept; --i) EXPECT_EQ(stack->Pop(), T(i));
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(ErrorOf([&] { stack->Pop(); }), "Stack already Empty!");
    EXPECT_EQ(ErrorOf([&] { stack->Top(); }), "Stack already Empty!");
  }
}

TEST(UndoStack, ClearEmptiesAndKeepsTheDepth) {
  TUndoStack stack(3);
  stack.Clear();  // empty: nothing happens
  for (int i = 1; i <= 3; ++i) stack.Push(T(i));
  stack.Clear();
  EXPECT_TRUE(stack.IsEmpty());
  for (int i = 4; i <= 7; ++i) stack.Push(T(i));
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Pop(), T(7));
}

TEST(UndoStack, SnapshotsKeepTheirBytes) {
  TUndoStack stack;
  const std::string text("a\r\n\0\xD6\xD0\r\n", 8);
  stack.Push(text);
  EXPECT_EQ(stack.Top(), text);
  EXPECT_EQ(stack.Pop(), text);
}

TEST(UndoStack, DepthZeroRefusesEveryPush) {
  TUndoStack stack(0);
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_TRUE(stack.IsFull());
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
  void DropOldest() override {
    ++Drops;
    TUndoStack::DropOldest();
  }
  bool IsFull() const override { return !NeverFull && TUndoStack::IsFull(); }
  bool IsEmpty() const override { return AlwaysEmpty || TUndoStack::IsEmpty(); }
};

TEST(UndoStack, OverriddenOperationsChangePushAndPop) {
  TRecordingStack stack;
  for (int i = 1; i <= 12; ++i) stack.Push(T(i));
  EXPECT_EQ(stack.Count(), 10);  // the argument-less construction gave depth 10
  EXPECT_EQ(stack.Drops, 2);

  stack.NeverFull = true;
  stack.Push(T(13));
  EXPECT_EQ(stack.Count(), 11);
  EXPECT_EQ(stack.Drops, 2);

  stack.AlwaysEmpty = true;
  EXPECT_EQ(ErrorOf([&] { stack.Pop(); }), "Stack already Empty!");
  EXPECT_EQ(stack.Count(), 11);
}

}  // namespace
