// The bounded undo stack and what a derived class can change through its overridable operations.
#include "undo/UndoStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "ErrorOf.h"
#include "platform/QuorvelError.h"

namespace {

std::string T(int i) { return std::string("T").append(std::to_string(i)); }

TSnapshot S(std::string bytes, TPageEncoding encoding = {}) { return TSnapshot{TPageText(std::move(bytes)), std::move(encoding)}; }
TSnapshot S(int i) { return S(T(i)); }

// A page of size bytes that does not repeat itself: lines of random bytes, high ones included.
std::string RandomPage(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string page(size, '\0');
  for (char& c : page) c = static_cast<char>(random() % 256);
  for (std::size_t at = 60; at + 1 < size; at += 40 + random() % 80) page.replace(at, 2, "\r\n");
  return page;
}

// Pushes past the depth drop the oldest; pops give back the newest first, then the stack is
// empty. Depth -1 stands for the argument-less construction.
TEST(UndoStack, KeepsTheNewestUpToItsDepth) {
  const struct {
    int Depth, Pushes, Kept;
  } cases[] = {{-1, 11, 10}, {1, 2, 1}, {3, 3, 3}, {3, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Depth);
    auto stack = c.Depth < 0 ? std::make_unique<TUndoStack>() : std::make_unique<TUndoStack>(c.Depth);
    for (int i = 1; i <= c.Pushes; ++i) stack->Push(S(i));
    EXPECT_EQ(stack->Count(), c.Kept);
    EXPECT_EQ(stack->IsFull(), c.Kept == (c.Depth < 0 ? 10 : c.Depth));
    EXPECT_EQ(stack->Top(), S(c.Pushes));
    for (int i = c.Pushes; i > c.Pushes - c.Kept; --i) EXPECT_EQ(stack->Pop(), S(i));
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(ErrorOf([&] { stack->Pop(); }), "Stack already Empty!");
    EXPECT_EQ(ErrorOf([&] { stack->Top(); }), "Stack already Empty!");
    EXPECT_EQ(ErrorOf([&] { stack->DropNewest(); }), "Stack already Empty!");
  }
}

TEST(UndoStack, ClearEmptiesAndKeepsTheDepth) {
  TUndoStack stack(3);
  stack.Clear();  // empty: nothing happens
  for (int i = 1; i <= 3; ++i) stack.Push(S(i));
  stack.Clear();
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.HeldBytes(), 0u);
  for (int i = 4; i <= 7; ++i) stack.Push(S(i));
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Pop(), S(7));
}

// Steps of every kind, each snapshot shared with the one below it where they agree: every pop
// gives back exactly the bytes and the encoding that were pushed.
TEST(UndoStack, SnapshotsComeBackExactlyWithTheirEncoding) {
  const std::string page = RandomPage(300'000, 1);
  std::string edited = page;
  edited[150'000] ^= 1;  // one bit, mid-page
  std::string grown = edited;
  grown.insert(0, "<!-- x -->\r\n");       // every byte moves
  grown.insert(grown.size() - 7, "<hr>");  // and a change near the end
  std::string cut = grown.substr(0, 5000) + grown.substr(9000);
  const TSnapshot steps[] = {
      S(std::string("a\r\n\0\xD6\xD0\r\n", 8)),
      S(""),  // an empty page
      S(page, {TPageEncoding::Utf8, "", false}),
      S(page, {TPageEncoding::Utf8Bom, "", false}),  // the same bytes, another encoding
      S(edited, TPageEncoding::OfCharset("Big5")),
      S(grown, {TPageEncoding::Utf16Le, "", true}),
      S(cut),
      S(RandomPage(300'000, 2), {TPageEncoding::Utf16Be, "", true}),  // a step that changes everything
      S(""),
      S(page.substr(0, 2047)),  // shorter than one chunk
  };
  TUndoStack stack;
  for (const TSnapshot& step : steps) {
    stack.Push(step);
    EXPECT_EQ(stack.Top(), step);
  }
  for (auto step = std::rbegin(steps); step != std::rend(steps); ++step) EXPECT_EQ(stack.Pop(), *step);
  EXPECT_TRUE(stack.IsEmpty());
}

// Ten steps of a few bytes each on a large page hold little more than the page; a step that
// changes everything holds a page of its own; dropped snapshots let go of what only they held.
TEST(UndoStack, SmallStepsShareThePage) {
  constexpr std::size_t Size = 4'000'000;
  std::string page = RandomPage(Size, 3);
  TUndoStack stack;
  std::vector<std::string> pushed;
  for (int step = 0; step < 10; ++step) {
    stack.Push(S(page));
    pushed.push_back(page);
    page.insert(page.size() - 9, "<p>" + std::to_string(step) + "</p>\r\n");  // a footer
    page.insert(20 * step + 200, " x=\"1\"");                                   // and a change near the top
  }
  EXPECT_LE(stack.HeldBytes(), Size + Size / 4);
  stack.Push(S(RandomPage(Size, 4)));  // the oldest is dropped
  EXPECT_GE(stack.HeldBytes(), 2 * Size - Size / 8);
  EXPECT_LE(stack.HeldBytes(), 2 * Size + Size / 4);
  stack.DropNewest();
  EXPECT_LE(stack.HeldBytes(), Size + Size / 4);
  for (auto text = pushed.rbegin(); text + 1 != pushed.rend(); ++text) EXPECT_EQ(stack.Pop().Text.Bytes, *text);
  EXPECT_TRUE(stack.IsEmpty());
}

TEST(UndoStack, DepthZeroRefusesEveryPush) {
  TUndoStack stack(0);
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_TRUE(stack.IsFull());
  EXPECT_EQ(ErrorOf([&] { stack.Push(S("a")); }), "Stack already empty!");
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
  for (int i = 1; i <= 12; ++i) stack.Push(S(i));
  EXPECT_EQ(stack.Count(), 10);  // the argument-less construction gave depth 10
  EXPECT_EQ(stack.Drops, 2);

  stack.NeverFull = true;
  stack.Push(S(13));
  EXPECT_EQ(stack.Count(), 11);
  EXPECT_EQ(stack.Drops, 2);

  stack.AlwaysEmpty = true;
  EXPECT_EQ(ErrorOf([&] { stack.Pop(); }), "Stack already Empty!");
  EXPECT_EQ(stack.Count(), 11);
}

}  // namespace
