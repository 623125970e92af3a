// The rules of the plug-in contract, checked on what the probe recorded: each broken rule is one
// finding that says what is wrong and how to fix it.
#pragma once

#include <string>
#include <vector>

#include "tools/plugin-check/LibraryFile.h"
#include "tools/plugin-check/PlugInProbe.h"

struct TFinding {
  enum TLevel { Error, Warning, Note };
  TLevel Level;
  std::string Text;  // UTF-8, one line
  bool operator==(const TFinding&) const = default;
};

// A call slower than this makes the editor offer to stop the plug-in.
inline constexpr std::chrono::milliseconds SlowCallTime{2000};

// The file's format and machine type against the checker's own (own: the checker's executable);
// on Windows, the export names as the file lists them.
std::vector<TFinding> CheckLibraryFile(const TLibraryFile& file, const TLibraryFile& own);

// The exports and the start-up answers.
std::vector<TFinding> CheckQuery(const TQueryProbe& probe);

// The calls of GetPlugInHTML, probes[i] made with selections[i]. A finding that several calls
// share is one finding naming their selections.
std::vector<TFinding> CheckCalls(const std::vector<TProbeSelection>& selections, const std::vector<TCallProbe>& probes);

// True when any finding is an error.
bool BreaksARule(const std::vector<TFinding>& findings);

// Code-page text shown to an author: in quotes, converted for the terminal.
std::string ShowText(const std::string& text);

// Bytes shown to an author: in hex, then as code-page text where that is readable.
std::string ShowBytes(const std::string& bytes);
