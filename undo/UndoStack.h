// A bounded stack of whole-text snapshots: the oldest is dropped when a push finds it full.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One snapshot: the whole text of the document.
struct TSnapshot {
  std::string Value;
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
  // Stores text as the newest snapshot, dropping the oldest first when the stack is full.
  virtual void Push(std::string text);
  // Removes the newest snapshot and returns its text; throws "Stack already Empty!" when empty.
  virtual std::string Pop();
  // The newest snapshot's text, left on the stack; throws "Stack already Empty!" when empty.
  virtual const std::string& Top() const;
  virtual bool IsFull() const;
  virtual bool IsEmpty() const;
  // Removes all snapshots, newest first; the depth stays.
  virtual void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }

 protected:
  std::int32_t MaxDepth() const { return FMaxDepth; }

 private:
  std::vector<std::unique_ptr<TSnapshot>> FList;  // index 0 the oldest
  std::int32_t FMaxDepth;
};
