// A bounded stack of whole-text snapshots: the oldest is dropped when a push finds it full.
// Snapshots share what they have in common, so ten snapshots of a page that differ in a few
// places hold little more than one page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/PageEncoding.h"
#include "text/TextKinds.h"

// One snapshot: the whole text of the document and the encoding it is in.
struct TSnapshot {
  TPageText Text;
  TPageEncoding Encoding;
  bool operator==(const TSnapshot&) const = default;
};

inline constexpr const char* StackEmptyOnDropText = "Stack already empty!";
inline constexpr const char* StackEmptyOnPopText = "Stack already Empty!";

// Every operation but Count can be overridden, and the class reaches its own operations through
// them: Push asks IsFull and calls DropOldest, Pop asks IsEmpty. Errors are TQuorvelError.
class TUndoStack {
 public:
  // depth: the greatest number of snapshots held. A negative depth throws; depth 0 gives a
  // stack on which every Push throws.
  explicit TUndoStack(std::int32_t depth);
  TUndoStack();  // depth 10
  virtual ~TUndoStack();

  TUndoStack(const TUndoStack&) = delete;
  TUndoStack& operator=(const TUndoStack&) = delete;

  // Removes the oldest snapshot; throws "Stack already empty!" when there is none.
  virtual void DropOldest();
  // Stores snapshot as the newest, dropping the oldest first when the stack is full. What it has
  // in common with the newest snapshot already held is shared, not copied.
  virtual void Push(const TSnapshot& snapshot);
  // Removes the newest snapshot and returns it; throws "Stack already Empty!" when empty.
  virtual TSnapshot Pop();
  // A copy of the newest snapshot, left on the stack; throws "Stack already Empty!" when empty.
  virtual TSnapshot Top() const;
  // Removes the newest snapshot without making a copy of it; throws "Stack already Empty!" when
  // empty. For a caller that has already taken it with Top.
  virtual void DropNewest();
  virtual bool IsFull() const;
  virtual bool IsEmpty() const;
  // Removes all snapshots, newest first; the depth stays.
  virtual void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
  // The bytes the stack holds for its snapshots' texts, each shared chunk counted once.
  std::size_t HeldBytes() const;

 protected:
  std::int32_t MaxDepth() const { return FMaxDepth; }

 private:
  struct TStoredSnapshot;
  std::vector<std::unique_ptr<TStoredSnapshot>> FList;  // index 0 the oldest
  std::int32_t FMaxDepth;
};
