// The merge steps on byte strings.
#include "plugins/HtmlMerge.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// text with replacement put in place of marker at each of the positions: one copy, one allocation.
std::string ReplaceAt(std::string_view text, const std::vector<std::size_t>& positions,
                      std::size_t markerSize, std::string_view replacement) {
  std::string result;
  result.reserve(text.size() + positions.size() * replacement.size() - positions.size() * markerSize);
  std::size_t copied = 0;
  for (const std::size_t at : positions) {
    result.append(text, copied, at - copied);
    result.append(replacement);
    copied = at + markerSize;
  }
  result.append(text, copied);
  return result;
}

// text with prefix put in front of the marker at each of the positions.
std::string InsertBeforeMarkers(std::string_view text, std::string_view marker, std::string_view prefix,
                                const std::vector<std::size_t>& positions) {
  std::string replacement;
  replacement.reserve(prefix.size() + marker.size());
  replacement.append(prefix).append(marker);
  return ReplaceAt(text, positions, marker.size(), replacement);
}

}  // namespace

std::vector<std::size_t> FindAll(std::string_view text, std::string_view marker) {
  std::vector<std::size_t> found;
  if (marker.empty()) return found;
  for (std::size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + marker.size()))
    found.push_back(at);
  return found;
}

bool Contains(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view marker, std::string_view replacement) {
  return ReplaceAt(text, FindAll(text, marker), marker.size(), replacement);
}

std::string MergeBodyTail(std::string text, std::string_view bodyTail) {
  if (bodyTail.empty()) return text;
  const std::vector<std::size_t> positions = FindAll(text, BodyCloseMarker);
  if (positions.empty()) return text.append(bodyTail);
  return InsertBeforeMarkers(text, BodyCloseMarker, bodyTail, positions);
}

std::string MergeBodyAttributes(std::string text, std::string_view attributes) {
  if (attributes.empty()) return text;
  const std::vector<std::size_t> positions = FindAll(text, BodyOpenMarker);
  if (positions.empty()) return text;
  std::string replacement;
  replacement.reserve(BodyOpenMarker.size() + 1 + attributes.size());
  replacement.append(BodyOpenMarker).append(" ").append(attributes);
  return ReplaceAt(text, positions, BodyOpenMarker.size(), replacement);
}

std::string MergeHeadTail(std::string text, std::string_view headTail) {
  if (headTail.empty()) return text;
  const std::vector<std::size_t> positions = FindAll(text, HeadCloseMarker);
  if (positions.empty()) return text;
  return InsertBeforeMarkers(text, HeadCloseMarker, headTail, positions);
}

namespace {

// Start of the first occurrence of marker (two bytes or more) at or after from, or npos. Where
// the processor compares sixteen bytes at once, the markers' first two bytes are looked for in
// blocks, so that the '<' of every other tag costs no call.
std::size_t FindMarker(std::string_view text, std::string_view marker, std::size_t from) {
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(marker[0]);
  const __m128i second = _mm_set1_epi8(marker[1]);
  const char* const data = text.data();
  for (; from + 17 <= text.size(); from += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1));
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(candidates));
      if (text.substr(at).starts_with(marker)) return at;
    }
  }
#endif
  // The last few bytes, or every byte without block compares: a plain loop, as most of them are
  // no '<' at all.
  for (; from + marker.size() <= text.size(); ++from)
    if (text[from] == marker[0] && text.substr(from).starts_with(marker)) return from;
  return std::string_view::npos;
}

// Calls visit with every place in text where a marker may begin: each '<', where the processor
// compares sixteen bytes at once only a '<' followed by '/' or 'b' (every marker starts so), so
// that the '<' of every other tag costs no call.
template <typename Visit>
void ForEachMarkerStart(std::string_view text, Visit visit) {
  std::size_t from = 0;
#if defined(__SSE2__)
  const __m128i open = _mm_set1_epi8('<');
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i b = _mm_set1_epi8('b');
  const char* const data = text.data();
  for (; from + 17 <= text.size(); from += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1));
    const __m128i second = _mm_or_si128(_mm_cmpeq_epi8(next, slash), _mm_cmpeq_epi8(next, b));
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, open), second)));
    for (; candidates != 0; candidates &= candidates - 1)
      visit(from + static_cast<std::size_t>(std::countr_zero(candidates)));
  }
#endif
  for (; from < text.size(); ++from)
    if (text[from] == '<') visit(from);
}

// How often each marker occurs in text, in one pass: every marker starts with '<' followed by
// '/' or 'b'.
struct TMarkerCounts {
  std::size_t BodyClose = 0, BodyOpen = 0, HeadClose = 0;
};

TMarkerCounts CountMarkers(std::string_view text) {
  TMarkerCounts counts;
  const auto count = [&](std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(BodyCloseMarker)) ++counts.BodyClose;
    else if (rest.starts_with(BodyOpenMarker)) ++counts.BodyOpen;
    else if (rest.starts_with(HeadCloseMarker)) ++counts.HeadClose;
  };
  ForEachMarkerStart(text, count);
  return counts;
}

// The merge runs as a pipeline: the page's bytes flow through one stage per step and end in a
// sink. A stage passes bytes on as they come and holds back only the last few, which may begin
// a marker that runs on into the bytes still to come, so no step makes a copy of the page.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  // The caret's place: between the bytes written so far and those still to come.
  virtual void Mark() = 0;
  virtual void Finish() = 0;
};

// The end of the pipeline: counts the merged bytes, and appends them to a text when given one.
class TCountingSink final : public TByteSink {
 public:
  explicit TCountingSink(std::string* text) : FText(text) {}
  void Write(std::string_view bytes) override {
    FSize += bytes.size();
    if (FText) FText->append(bytes);
  }
  void Mark() override { FCaret = FSize; }
  void Finish() override {}
  std::size_t Size() const { return FSize; }
  std::size_t Caret() const { return FCaret; }

 private:
  std::string* FText;
  std::size_t FSize = 0;
  std::size_t FCaret = 0;
};

// One step: piece put in at past bytes into every occurrence of marker, found from left to
// right without overlap in the bytes as they reach the stage (earlier steps' pieces included).
// Positions count the bytes that reached the stage. A piece put in at the caret's place goes
// behind it.
class TInsertStage final : public TByteSink {
 public:
  TInsertStage(std::string_view marker, std::size_t past, std::string_view piece, bool appendWhenNone,
               TByteSink& next)
      : FMarker(marker), FPast(past), FPiece(piece), FAppendWhenNone(appendWhenNone), FNext(next) {}

  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;  // it would move nothing past the caret's place
    PassPendingPiece();
    FBytes = bytes;
    FBytesAt = FHeldAt + FHeld.size();
    const std::size_t end = FBytesAt + bytes.size();
    if (!FHeld.empty()) {
      // An occurrence that starts among the held bytes and runs on into these.
      std::string window = FHeld;
      window.append(bytes.substr(0, FMarker.size() - 1));
      for (std::size_t at = FindMarker(window, FMarker, 0); at != std::string::npos && FHeldAt + at < FBytesAt;
           at = FindMarker(window, FMarker, at + 1))
        if (FHeldAt + at >= FSearchFrom) Found(FHeldAt + at);
    }
    const std::size_t from = std::max(FSearchFrom, FBytesAt) - FBytesAt;
    for (std::size_t at = FindMarker(bytes, FMarker, from); at != std::string_view::npos;
         at = FindMarker(bytes, FMarker, at + FMarker.size()))
      Found(FBytesAt + at);
    Hold(std::max(FEmitted, end - std::min(end, FMarker.size() - 1)), end);
  }

  void Mark() override {
    FMarkAt = FBytesAt + FBytes.size();
    FMarkPending = true;
  }

  void Finish() override {
    PassPendingPiece();
    EmitTo(FBytesAt + FBytes.size());
    if (FAppendWhenNone && FFound == 0) FNext.Write(FPiece);
    FNext.Finish();
  }

 private:
  void Found(std::size_t at) {
    ++FFound;
    EmitTo(at + FPast);
    FSearchFrom = at + FMarker.size();
    // At the end of the bytes so far the caret's place may still come, and goes in front.
    if (at + FPast == FBytesAt + FBytes.size()) FPiecePending = true;
    else FNext.Write(FPiece);
  }

  void PassPendingPiece() {
    if (!FPiecePending) return;
    FPiecePending = false;
    EmitTo(FBytesAt + FBytes.size());
    FNext.Write(FPiece);
  }

  // Passes on the bytes before position to, and the caret's place when it lies there or before.
  void EmitTo(std::size_t to) {
    if (FMarkPending && FMarkAt <= to) {
      EmitBytesTo(FMarkAt);
      FMarkPending = false;
      FNext.Mark();
    }
    EmitBytesTo(to);
  }

  void EmitBytesTo(std::size_t to) {
    if (to > FEmitted && FEmitted < FBytesAt) {
      const std::size_t heldTo = std::min(to, FBytesAt);
      FNext.Write(std::string_view(FHeld).substr(FEmitted - FHeldAt, heldTo - FEmitted));
      FEmitted = heldTo;
    }
    if (to > FEmitted) {
      FNext.Write(FBytes.substr(FEmitted - FBytesAt, to - FEmitted));
      FEmitted = to;
    }
  }

  // Passes on everything before from and keeps a copy of [from, end), which lies within the
  // held bytes and the current ones.
  void Hold(std::size_t from, std::size_t end) {
    EmitTo(from);
    std::string held;
    if (from < FBytesAt) held.assign(std::string_view(FHeld).substr(from - FHeldAt));
    held.append(FBytes.substr(std::max(from, FBytesAt) - FBytesAt, end - std::max(from, FBytesAt)));
    FHeld = std::move(held);
    FHeldAt = from;
  }

  const std::string_view FMarker;
  const std::size_t FPast;
  const std::string_view FPiece;
  const bool FAppendWhenNone;
  TByteSink& FNext;
  std::string FHeld;           // bytes received but not passed on, fewer than the marker's
  std::size_t FHeldAt = 0;     // position of FHeld's first byte
  std::string_view FBytes;     // the bytes being written, from position FBytesAt on
  std::size_t FBytesAt = 0;
  std::size_t FEmitted = 0;    // everything before this position has been passed on
  std::size_t FSearchFrom = 0; // the end of the last occurrence: the next starts no earlier
  std::size_t FMarkAt = 0;
  bool FMarkPending = false;
  bool FPiecePending = false;  // the piece of an occurrence at the end of the bytes so far
  std::size_t FFound = 0;
};

// Runs the page, with [start, end) replaced by fragment, through the steps whose piece is not
// empty, into sink.
void RunMerge(std::string_view page, std::size_t start, std::size_t end, std::string_view fragment,
              std::string_view bodyTail, std::string_view spacedAttributes, std::string_view headTail,
              TByteSink& sink) {
  TByteSink* next = &sink;
  std::optional<TInsertStage> headStage, attributesStage, bodyStage;
  if (!headTail.empty()) next = &headStage.emplace(HeadCloseMarker, 0, headTail, false, *next);
  if (!spacedAttributes.empty())
    next = &attributesStage.emplace(BodyOpenMarker, BodyOpenMarker.size(), spacedAttributes, false, *next);
  if (!bodyTail.empty()) next = &bodyStage.emplace(BodyCloseMarker, 0, bodyTail, true, *next);
  next->Write(page.substr(0, start));
  next->Write(fragment);
  next->Mark();
  next->Write(page.substr(end));
  next->Finish();
}

// The page with the fragment in place, read as one text without joining it: up to three byte
// ranges one after the other.
class TJoinedText {
 public:
  TJoinedText(std::string_view page, std::size_t start, std::size_t end, std::string_view fragment)
      : FParts{page.substr(0, start), fragment, page.substr(end)} {
    for (std::size_t i = 0; i < 3; ++i) FStarts[i + 1] = FStarts[i] + FParts[i].size();
  }
  std::size_t Size() const { return FStarts[3]; }
  std::string_view Part(std::size_t i) const { return FParts[i]; }
  std::size_t PartStart(std::size_t i) const { return FStarts[i]; }
  // True when marker occurs at position at, however the parts cut it.
  bool HasAt(std::size_t at, std::string_view marker) const {
    if (at + marker.size() > Size()) return false;
    std::size_t part = 0;
    while (at >= FStarts[part + 1]) ++part;
    for (const char c : marker) {
      while (at >= FStarts[part + 1]) ++part;
      if (FParts[part][at - FStarts[part]] != c) return false;
      ++at;
    }
    return true;
  }
  // Appends the bytes [from, to) to out.
  void AppendTo(std::string& out, std::size_t from, std::size_t to) const {
    for (std::size_t i = 0; i < 3 && from < to; ++i) {
      if (from >= FStarts[i + 1]) continue;
      const std::size_t upTo = std::min(to, FStarts[i + 1]);
      out.append(FParts[i].substr(from - FStarts[i], upTo - from));
      from = upTo;
    }
  }

 private:
  std::string_view FParts[3];
  std::size_t FStarts[4] = {};
};

constexpr std::string_view Markers[] = {BodyCloseMarker, BodyOpenMarker, HeadCloseMarker};

// True when piece can take part in no marker occurrence, whatever bytes come before and after
// it: it holds none, does not begin with the rest of one begun before it nor lie wholly inside
// one, and does not end with the beginning of one. Every marker holds its only '<' at its start,
// so then the merge finds in each step just the markers of the page it started from.
bool StandsApart(std::string_view piece) {
  if (piece.empty()) return true;  // never put in
  for (const std::string_view marker : Markers) {
    if (piece.find(marker) != std::string_view::npos) return false;
    for (std::size_t i = 1; i < marker.size(); ++i) {
      const std::string_view rest = marker.substr(i);
      if (piece.starts_with(rest) || rest.starts_with(piece) || piece.ends_with(marker.substr(0, i))) return false;
    }
  }
  return true;
}

// A piece and the position of the page it goes in at.
struct TInsertion {
  std::size_t At;
  std::string_view Piece;
};

// The merge when every piece stands apart: no step then finds a marker that a piece made or
// holds, and no piece goes in inside a marker (each goes in in front of a '<' or behind "<body"),
// so each step inserts at the markers of the page with the fragment in place. One pass finds
// them all, and the merged page is written once. Pieces at the same place keep the order of the
// steps: the attributes behind "<body" come before a piece in front of the marker that follows.
TMergedPage MergeAtMarkers(const TJoinedText& text, std::size_t caret, std::string_view bodyTail,
                           std::string_view spacedAttributes, std::string_view headTail) {
  std::vector<TInsertion> insertions;
  bool bodyCloseFound = false;
  std::string_view bytes;
  std::size_t base = 0;
  // Looks at a '<' at offset of the current part; near the part's end a marker may run on into
  // the next.
  const auto look = [&](std::size_t offset) {
    const std::size_t at = base + offset;
    const bool inPart = offset + BodyCloseMarker.size() <= bytes.size();
    const auto has = [&](std::string_view marker) {
      return inPart ? bytes.substr(offset, marker.size()) == marker : text.HasAt(at, marker);
    };
    if (has(BodyCloseMarker)) {
      bodyCloseFound = true;
      if (!bodyTail.empty()) insertions.push_back({at, bodyTail});
    } else if (has(BodyOpenMarker)) {
      if (!spacedAttributes.empty()) insertions.push_back({at + BodyOpenMarker.size(), spacedAttributes});
    } else if (has(HeadCloseMarker)) {
      if (!headTail.empty()) insertions.push_back({at, headTail});
    }
  };
  for (std::size_t part = 0; part < 3; ++part) {
    bytes = text.Part(part);
    base = text.PartStart(part);
    ForEachMarkerStart(bytes, look);
  }
  if (!bodyCloseFound && !bodyTail.empty()) insertions.push_back({text.Size(), bodyTail});

  std::size_t added = 0;
  for (const TInsertion& insertion : insertions) added += insertion.Piece.size();
  TMergedPage merged;
  merged.Text.reserve(text.Size() + added);
  merged.Caret = caret;
  std::size_t copied = 0;
  for (const TInsertion& insertion : insertions) {
    text.AppendTo(merged.Text, copied, insertion.At);
    merged.Text.append(insertion.Piece);
    copied = insertion.At;
    // A piece at the caret's place goes behind it.
    if (insertion.At < caret) merged.Caret += insertion.Piece.size();
  }
  text.AppendTo(merged.Text, copied, text.Size());
  return merged;
}

}  // namespace

std::string MergePieces(std::string_view text, std::string_view bodyTail, std::string_view bodyAttributes,
                        std::string_view headTail) {
  return MergeAtSelection(text, 0, 0, {}, bodyTail, bodyAttributes, headTail).Text;
}

TMergedPage MergeAtSelection(std::string_view page, std::size_t start, std::size_t end, std::string_view fragment,
                             std::string_view bodyTail, std::string_view bodyAttributes, std::string_view headTail) {
  std::string spacedAttributes;
  if (!bodyAttributes.empty()) spacedAttributes.append(" ").append(bodyAttributes);
  if (StandsApart(bodyTail) && StandsApart(spacedAttributes) && StandsApart(headTail))
    return MergeAtMarkers(TJoinedText(page, start, end, fragment), start + fragment.size(), bodyTail,
                          spacedAttributes, headTail);
  return MergeAtSelectionStreamed(page, start, end, fragment, bodyTail, bodyAttributes, headTail);
}

TMergedPage MergeAtSelectionStreamed(std::string_view page, std::size_t start, std::size_t end,
                                     std::string_view fragment, std::string_view bodyTail,
                                     std::string_view bodyAttributes, std::string_view headTail) {
  std::string spacedAttributes;
  if (!bodyAttributes.empty()) spacedAttributes.append(" ").append(bodyAttributes);
  // Room for the merged text, so that it is written once, in one place: each marker of the
  // page takes its piece. Only pieces that hold or make up markers themselves need more.
  const TMarkerCounts counts = CountMarkers(page);
  TMergedPage merged;
  merged.Text.reserve(page.size() - (end - start) + fragment.size() + (counts.BodyClose + 1) * bodyTail.size() +
                      counts.BodyOpen * spacedAttributes.size() + counts.HeadClose * headTail.size());
  TCountingSink writer(&merged.Text);
  RunMerge(page, start, end, fragment, bodyTail, spacedAttributes, headTail, writer);
  merged.Caret = writer.Caret();
  return merged;
}
