// The bounded undo stack.
#include "undo/UndoStack.h"

#include <unordered_set>

#include "platform/QuorvelError.h"
#include "undo/ChunkedText.h"

// Snapshots are kept as chunk lists, oldest at the front. Push cuts the new text against the
// newest entry, so equal chunks are held by shared pointer; Pop and Top join the chunks back into
// a full text. An erased entry frees only the chunks no other holder still has.
struct TUndoStack::TStoredSnapshot {
  TChunkedText Text;
  TPageEncoding Encoding;
};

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

void TUndoStack::Push(const TSnapshot& snapshot) {
  // What can fail comes before anything changes: a failed push leaves the stack as it was.
  const TChunkedText* like = FList.empty() ? nullptr : &FList.back()->Text;
  auto item = std::make_unique<TStoredSnapshot>(TStoredSnapshot{TChunkedText(snapshot.Text.View(), like), snapshot.Encoding});
  // Room is made before the drop, so push_back cannot reallocate and fail once the oldest is gone.
  FList.reserve(FList.size() + 1);
  // At depth 0 an empty stack counts as full (0 == 0), so DropOldest throws here.
  if (IsFull()) DropOldest();
  FList.push_back(std::move(item));
}

TSnapshot TUndoStack::Pop() {
  if (IsEmpty()) throw TQuorvelError(StackEmptyOnPopText);
  // Joined before the removal: if building the copy throws, the entry stays.
  TSnapshot snapshot{TPageText(FList.back()->Text.Join()), FList.back()->Encoding};
  FList.pop_back();
  return snapshot;
}

TSnapshot TUndoStack::Top() const {
  if (IsEmpty()) throw TQuorvelError(StackEmptyOnPopText);
  return TSnapshot{TPageText(FList.back()->Text.Join()), FList.back()->Encoding};
}

void TUndoStack::DropNewest() {
  if (IsEmpty()) throw TQuorvelError(StackEmptyOnPopText);
  FList.pop_back();
}

std::size_t TUndoStack::HeldBytes() const {
  std::unordered_set<const void*> seen;
  std::size_t bytes = 0;
  for (const auto& item : FList)
    item->Text.ForEachChunk([&](const void* chunk, std::size_t size) {
      // insert reports true only for a new address, so a chunk in three snapshots adds its size
      // once.
      if (seen.insert(chunk).second) bytes += size;
    });
  return bytes;
}

bool TUndoStack::IsFull() const { return Count() == FMaxDepth; }

bool TUndoStack::IsEmpty() const { return Count() <= 0; }

void TUndoStack::Clear() {
  while (!FList.empty()) FList.pop_back();
}
