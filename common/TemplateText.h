// A non-visual holder of text lines, handed out as one text (the new-document template).
#pragma once

#include <string>
#include <utility>

#include "text/TextLines.h"

class TTemplateText {
public:
  TTemplateText() = default;
  explicit TTemplateText(TStringList lines) : FStrings(std::move(lines)) {}

  // The container's own list, not a copy: changing it changes the container.
  TStringList& Strings() { return FStrings; }
  const TStringList& Strings() const { return FStrings; }
  // Copies the given lines, replacing all earlier ones; the caller keeps its list.
  void SetStrings(const TStringList& lines) { FStrings = lines; }

  // Every line followed by CR LF, the last one included; empty for an empty list.
  std::string GetText() const { return JoinLines(FStrings); }

private:
  TStringList FStrings;
};
