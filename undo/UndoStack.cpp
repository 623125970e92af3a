// The bounded undo stack.
#include "undo/UndoStack.h"

#include "platform/QuorvelError.h"

namespace {

std::int32_t CheckedDepth(std::int32_t depth) {
  if (depth < 0) throw TQuorvelError("List capacity out of bounds (" + std::to_string(depth) + ")");
  return depth;
}

}  // namespace

TUndoStack::TUndoStack(std::int32_t depth) : FMaxDepth(CheckedDepth(depth)) {}

TUndoStack::TUndoStack() : TUndoStack(10) {}

TUndoStack::~TUndoStack() = default;

void TUndoStack::DropOldest() {
  if (Count() <= 0) throw TQuorvelError(StackEmptyOnDropText);
  FList.erase(FList.begin());
}

void TUndoStack::Push(std::string text) {
  // What can fail comes before anything changes: a failed push leaves the stack as it was.
  auto item = std::make_unique<TSnapshot>(TSnapshot{std::move(text)});
  FList.reserve(FList.size() + 1);
  if (IsFull()) DropOldest();
  FList.push_back(std::move(item));
}

std::string TUndoStack::Pop() {
  if (IsEmpty()) throw TQuorvelError(StackEmptyOnPopText);
  std::string text = std::move(FList.back()->Value);
  FList.pop_back();
  return text;
}

const std::string& TUndoStack::Top() const {
  if (IsEmpty()) throw TQuorvelError(StackEmptyOnPopText);
  return FList.back()->Value;
}

bool TUndoStack::IsFull() const { return Count() == FMaxDepth; }

bool TUndoStack::IsEmpty() const { return Count() <= 0; }

void TUndoStack::Clear() {
  while (!FList.empty()) FList.pop_back();
}
