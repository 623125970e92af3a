// The contract's rules over the probe's records.
#include "tools/plugin-check/PlugInRules.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "plugins/HtmlMerge.h"
#include "plugins/QuorvelPlugIn.h"
#include "text/CodePage.h"
#include "text/Utf8.h"

namespace {

// Turns the probe's records of a plug-in library into findings for its author, most with the
// remedy in the text. CheckLibraryFile judges the file's headers, CheckQuery the start-up queries
// and CheckCalls the calls of GetPlugInHTML; they work on finished records and run no plug-in code
// themselves. A library that did not load, or a call that did not return, gets one finding and no
// further checks, since the other fields then hold nothing the plug-in produced. BreaksARule
// reduces a list of findings to whether it contains an Error.
const char* const Exports[] = {QUORVEL_GET_PLUGIN_NAME, QUORVEL_GET_PLUGIN_DESCRIPTION, QUORVEL_GET_PLUGIN_HTML};

TFinding Error(std::string text) { return {TFinding::Error, std::move(text)}; }
TFinding Warning(std::string text) { return {TFinding::Warning, std::move(text)}; }
TFinding Note(std::string text) { return {TFinding::Note, std::move(text)}; }

// Shows at most limit bytes and marks the cut: "ABC" with a limit of 2 gives "41 42 ...".
std::string Hex(std::string_view bytes, std::size_t limit = 16) {
  std::string hex;
  char digits[4];
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    // The cast keeps bytes from 0x80 up from being sign-extended, which would print more than two
    // digits.
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(bytes[i]));
    if (i > 0) hex += ' ';
    hex += digits;
  }
  if (bytes.size() > limit) hex += " ...";
  return hex;
}

// The offset of the first byte that is no character of the document code page, npos when none.
std::size_t FirstInvalidByte(std::string_view text) {
  // The whole text is converted once; the loop then walks the UTF-8 while offset keeps the
  // matching position in the input.
  const std::string utf8 = DocumentToUtf8(text);
  // Each escape stands for one byte of the input; every other character for its encoding.
  std::size_t offset = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(utf8, i, codePoint);
    if (length == 0) return offset;
    if (codePoint >= EscapeBase && codePoint <= EscapeBase + 0xFF) return offset;
    // Converting the character back gives its length in the document code page, which can differ
    // from length: in GB18030 "你" takes two bytes, in UTF-8 three. Adding length here would report
    // a position too far on.
    offset += Utf8ToDocument(std::string_view(utf8).substr(i, length)).size();
    i += length;
  }
  return std::string::npos;
}

// UTF-8 made safe for the author's terminal: control characters (C0, DEL and C1), which would
// act on it, bytes that are no UTF-8 and the escapes of bytes that are no code-page text show
// as "?".
std::string Printable(std::string_view utf8) {
  std::string shown;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(utf8, i, codePoint);
    // The control range includes tabs and line breaks, so plug-in text cannot split a finding over
    // several lines. Everything from EscapeBase up is replaced, not just the 256 escapes that
    // FirstInvalidByte looks for.
    if (length == 0 || codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint >= EscapeBase) {
      shown += '?';
      // A malformed sequence has length 0; stepping over one byte keeps the loop moving and lets
      // decoding pick up again at the next byte.
      i += length == 0 ? 1 : length;
      continue;
    }
    shown.append(utf8.substr(i, length));
    i += length;
  }
  return shown;
}

// Code-page text as UTF-8 for the terminal, cut to a length that fits a line.
std::string Shown(std::string_view text) {
  std::string shown = "\"";
  // The limit counts code-page bytes before conversion, so text in multi-byte characters shows
  // fewer than 60 of them.
  shown += Printable(DocumentToUtf8(text.substr(0, 60)));
  shown += text.size() > 60 ? "...\"" : "\"";
  return shown;
}

// Adds at most one finding per buffer. The order matters: an overrun or a missing NUL means the
// text has no reliable end, so emptiness and encoding are judged only after both are ruled out.
void CheckNameBuffer(const char* what, const char* export_, const TProbeBuffer& buffer, std::vector<TFinding>& findings) {
  const std::string where = std::string(export_) + ": the " + what;
  if (!buffer.GuardIntact) {
    findings.push_back(Error(where + " was written past the end of its 256-byte buffer; write at most 255 bytes and the NUL"));
    return;
  }
  if (!buffer.HasNul) {
    findings.push_back(Error(where + " has no NUL within 256 bytes; end it with '\\0' (at most 255 bytes of text)"));
    return;
  }
  if (buffer.Text.empty()) {
    findings.push_back(Error(where + " is empty; write the text the menu shows"));
    return;
  }
  const std::size_t invalid = FirstInvalidByte(buffer.Text);
  if (invalid != std::string::npos)
    findings.push_back(Error(where + " holds bytes that are no text in the document code page (" +
                             DocumentCodePageName() + ") at byte " + std::to_string(invalid) + ": " +
                             Hex(std::string_view(buffer.Text).substr(invalid), 8) +
                             "; write the text in that code page, not in UTF-8"));
}

// Completes a sentence that starts with what was running. Returned and LoadFailed give an empty
// string, so callers deal with those two first.
std::string Ended(const TProbeEnd& end) {
  switch (end.Kind) {
    case TProbeEnd::Crashed: return "crashed with " + SignalName(end.Signal);
    case TProbeEnd::Exited: return "ended the process (exit status " + std::to_string(end.ExitCode) + ")";
    case TProbeEnd::Hung: return "did not return in time (stopped)";
    // On POSIX a host with a broken channel ends itself with SIGKILL, and a plug-in that kills its
    // process with that signal leaves the same record, so the text names both causes.
    case TProbeEnd::Broke:
      return "closed or wrote into the plug-in host's channel to the editor, a descriptor it did not open (the host "
             "was ended), or killed itself; leave descriptors you did not open alone";
    default: return "";
  }
}

}  // namespace

// Compares the file with own, whose format and machine stand for what the editor runs, and for PE
// files also looks at how the exports are spelt.
std::vector<TFinding> CheckLibraryFile(const TLibraryFile& file, const TLibraryFile& own) {
  std::vector<TFinding> findings;
  if (file.Format == TLibraryFile::Unknown) {
    findings.push_back(Error("not a library this system loads (neither ELF nor PE); build it as a shared library"));
    return findings;
  }
  const bool bothWindowsX86 = file.Format == TLibraryFile::Pe && own.Format == TLibraryFile::Pe &&
                              (file.Machine == 0x14C || file.Machine == 0x8664);
  // An x86-64 Linux editor runs i386 libraries in its 32-bit host; where that host is missing,
  // the probe says so.
  const bool i386OnLinuxX86 = file.Format == TLibraryFile::Elf && own.Format == TLibraryFile::Elf &&
                              file.Machine == 3 && !file.Is64Bit && own.Machine == 62;
  // A different format is enough for the error; a different machine is let through in the two
  // cases above. With own at ELF machine 62, machine 3 passes as a 32-bit file, while machine 40
  // is reported as built for ARM.
  if (file.Format != own.Format || (file.Machine != own.Machine && !bothWindowsX86 && !i386OnLinuxX86))
    findings.push_back(Error("built for " + MachineName(file) + (file.Format == TLibraryFile::Pe ? " Windows" : "") +
                             ", but this editor runs " + MachineName(own) + " plug-ins; build it with the " +
                             MachineName(own) + " compiler"));
  // The export names are read from PE files only, so an ELF file has nothing to compare below.
  if (file.Format != TLibraryFile::Pe) return findings;
  // Windows looks exports up by their exact names: a decorated stdcall name is not found.
  for (const char* name : Exports) {
    const std::string plain(name);
    // The exact name settles the matter, even when a decorated form is exported beside it.
    if (std::find(file.Exports.begin(), file.Exports.end(), plain) != file.Exports.end()) continue;
    const auto decorated = std::find_if(file.Exports.begin(), file.Exports.end(), [&](const std::string& exported) {
      // Calling rfind with position 0 tests for a prefix: for a plain name "Name", both "_Name@8"
      // and "Name@8" match, but "Name2" does not.
      return exported.rfind("_" + plain + "@", 0) == 0 || exported.rfind(plain + "@", 0) == 0;
    });
    // A name missing in both forms gives no finding here; CheckQuery reports it from the lookup in
    // the loaded library.
    if (decorated != file.Exports.end())
      findings.push_back(Error("exports " + *decorated + " instead of " + plain +
                               "; link with -Wl,--kill-at (MinGW) or list the name in a .def file (MSVC)"));
  }
  return findings;
}

// Findings come in the order of the plug-in's start-up: loading, exports, the two texts, the way
// the host ended, then what happened after release.
std::vector<TFinding> CheckQuery(const TQueryProbe& probe) {
  std::vector<TFinding> findings;
  if (probe.End.Kind == TProbeEnd::LoadFailed) {
    findings.push_back(Error("does not load: " + Printable(probe.End.Detail) + "; the editor leaves it out of the menu"));
    return findings;
  }
  // Must keep the order of Exports, because the loop pairs the two by index.
  const bool found[] = {probe.HasName, probe.HasDescription, probe.HasHtml};
  // A library whose loading crashed or hung has exports no one could look up.
  for (std::size_t i = 0; i < 3; ++i)
    if (probe.ExportsKnown && !found[i])
      findings.push_back(Error(std::string("does not export ") + Exports[i] + "; define it with QUORVEL_EXPORT and " +
                               "QUORVEL_CALL, spelt exactly so, outside any C++ namespace (extern \"C\")"));
  // Each buffer is set only once its function has returned, so a function that crashed gets no
  // complaint about its text, only the one about the host's end.
  if (probe.Name) CheckNameBuffer("name", QUORVEL_GET_PLUGIN_NAME, *probe.Name, findings);
  if (probe.Description) CheckNameBuffer("description", QUORVEL_GET_PLUGIN_DESCRIPTION, *probe.Description, findings);
  if (probe.End.Kind != TProbeEnd::Returned) {
    // The record does not name the step that lost the host, so it is worked out from the gaps: an
    // exported function without a buffer is the one that did not return. With the name filled in,
    // the description exported and its buffer missing, GetPlugInDescription is blamed. With no
    // exports known, it is the loading.
    const char* during = !probe.Name && probe.HasName ? QUORVEL_GET_PLUGIN_NAME
                         : probe.HasDescription && !probe.Description ? QUORVEL_GET_PLUGIN_DESCRIPTION
                                                                      : "loading";
    findings.push_back(Error(std::string(during) + ": " + Ended(probe.End) + "; the editor leaves it out of the menu"));
  }
  // The probe watches for this only after queries that returned, so it does not repeat the finding
  // above.
  if (probe.AfterRelease)
    findings.push_back(Error("after its release (the editor's scan releases each library once it has its name): " +
                             Ended(*probe.AfterRelease) +
                             "; code of the library still ran, a thread it started, say: stop it when the library "
                             "is unloaded (a destructor function, or DLL_PROCESS_DETACH on Windows)"));
  // A description that overran or lacks its NUL was already reported, and its text is not searched
  // for a "|".
  if (probe.Description && probe.Description->GuardIntact && probe.Description->HasNul) {
    const std::string& text = probe.Description->Text;
    const std::size_t bar = text.find('|');
    // For "Short|" the bar is at 5 and the size is 6, so nothing follows it; "Short|Long" gets a
    // note that shows "Long".
    if (bar != std::string::npos && bar + 1 == text.size())
      findings.push_back(Warning("GetPlugInDescription: nothing follows the \"|\", so the status bar shows an empty hint; "
                                 "write \"short|long\" with the long text after the \"|\""));
    else if (bar != std::string::npos)
      findings.push_back(Note("the status bar shows the description's part after the first \"|\": " +
                              Shown(std::string_view(text).substr(bar + 1))));
  }
  return findings;
}

namespace {

// The merge's steps after the fragment, in order: the piece each inserts and the marker it acts on.
struct TMergeStep {
  // Index into both TCallProbe::Pieces and PieceNames.
  std::size_t Piece;
  std::string_view Marker;
};
// Fragment, index 0, has no entry because it goes in before these steps. CheckMarkers takes a
// higher index to mean a later step, so the indices must rise in merge order.
constexpr TMergeStep MergeSteps[] = {{1, BodyCloseMarker}, {2, BodyOpenMarker}, {3, HeadCloseMarker}};

// A piece the merge inserts before a later step that would find the later step's marker in it:
// that step then acts on the plug-in's own text as well.
void CheckMarkers(const TCallProbe& probe, std::vector<TFinding>& findings) {
  // HeadTail, the last piece, is left out: no step runs after it that could find a marker in it.
  for (std::size_t piece = 0; piece < 3; ++piece) {
    if (!probe.Pieces[piece].HasNul) continue;
    for (const TMergeStep& step : MergeSteps) {
      // Steps up to the piece's own have run before its text is in the page, and an empty later
      // piece would insert nothing. A Fragment that holds the BodyTail step's marker is thus
      // reported only when BodyTail has text.
      if (step.Piece <= piece || probe.Pieces[step.Piece].Text.empty()) continue;
      if (!Contains(probe.Pieces[piece].Text, step.Marker)) continue;
      findings.push_back(Error(std::string(": ") + PieceNames[piece] + " holds \"" + std::string(step.Marker) +
                               "\", so the editor also merges " + PieceNames[step.Piece] +
                               " into it; leave that marker out of " + PieceNames[piece]));
    }
  }
}

}  // namespace

namespace {

// The findings of one call, each text starting with what follows the selection's label.
std::vector<TFinding> CheckOneCall(const TCallProbe& probe) {
  // Checks run from the outcome of the call to the content of the pieces, and each later group
  // relies on the earlier one having passed.
  std::vector<TFinding> findings;
  if (probe.End.Kind == TProbeEnd::LoadFailed) {
    findings.push_back(Error(": " + Printable(probe.End.Detail) + "; the editor shows \"插件加载错误!\""));
    return findings;
  }
  // The probe copies the result, the time and the pieces only after the call has returned, so here
  // they still have their defaults.
  if (probe.End.Kind != TProbeEnd::Returned) {
    findings.push_back(Error(": " + Ended(probe.End) + "; the editor keeps the page as it was and reports the fault"));
    return findings;
  }
  // Set by a write past a piece or past Selection; either one ends the checks before the pieces'
  // content is read.
  bool overrun = false;
  for (std::size_t i = 0; i < probe.Pieces.size(); ++i)
    if (!probe.Pieces[i].GuardIntact) {
      overrun = true;
      findings.push_back(Error(std::string(": wrote past the end of ") + PieceNames[i] +
                               " (10000 bytes); write at most 9999 bytes and the NUL, with snprintf or a length check"));
    }
  // Only this byte decides: 0x101 counts as 1 and is accepted, 0x102 gives 2 and is an error,
  // 0x100 gives 0 and leads to the warning below.
  const unsigned lowest = probe.Result & 0xFF;
  if (lowest > 1)
    findings.push_back(Error(": returned " + std::to_string(lowest) +
                             "; return QUORVEL_TRUE (1) or QUORVEL_FALSE (0)"));
  else if (lowest == 0 && probe.Result != 0) {
    // A one-byte result leaves the rest of the register undefined, so a sound QUORVEL_FALSE can
    // look like this; so does an int result whose value ends in a zero byte, meant as true.
    char wide[16];
    std::snprintf(wide, sizeof wide, "0x%X", static_cast<unsigned>(probe.Result));
    findings.push_back(Warning(std::string(": left ") + wide +
                               " in the result register, whose lowest byte, the one the editor reads, is 0: false; "
                               "if true was meant, declare the result QUORVEL_BOOL and return QUORVEL_TRUE"));
  }
  if (probe.SelectionOverrun) {
    overrun = true;
    findings.push_back(Error(": wrote past the end of Selection; the editor discards the result; copy the text "
                             "into a buffer of your own before changing it"));
  }
  if (probe.SelectionWritten)
    findings.push_back(Error(": wrote into Selection, which is read-only; copy it before changing it (strtok and "
                             "the like write into the text they are given)"));
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(probe.Elapsed);
  // The exact time is compared; the value cut to milliseconds serves the message alone.
  if (probe.Elapsed >= SlowCallTime)
    findings.push_back(Warning(": took " + std::to_string(elapsed.count()) +
                               " ms; after 2 s the editor offers the user to stop the plug-in"));
  // After an overrun the pieces may hold spilled bytes, and after a false result they need not be
  // filled, so NULs, markers and ">" are checked only for a true result without overrun.
  if (overrun || lowest == 0) return findings;
  for (std::size_t i = 0; i < probe.Pieces.size(); ++i)
    if (!probe.Pieces[i].HasNul)
      findings.push_back(Error(std::string(": ") + PieceNames[i] + " has no NUL within its 10000 bytes (it starts " +
                               ShowBytes(probe.Pieces[i].Text.substr(0, 8)) + "); write a string into every piece, \"\" where "
                               "there is nothing"));
  CheckMarkers(probe, findings);
  // Index 2 is BodyAttributes. Without a NUL it was reported above, and a ">" among leftover bytes
  // would say nothing about the plug-in's text.
  if (probe.Pieces[2].HasNul && probe.Pieces[2].Text.find('>') != std::string::npos)
    findings.push_back(Error(": BodyAttributes holds \">\", which closes the <body> tag early; give attribute "
                             "text only (write \"&gt;\" inside a value)"));
  return findings;
}

}  // namespace

// probes[i] must be the record of the call made with selections[i]; the loop stops at the shorter
// of the two lists.
std::vector<TFinding> CheckCalls(const std::vector<TProbeSelection>& selections, const std::vector<TCallProbe>& probes) {
  // The same finding with several selections is one line that names them.
  std::vector<TFinding> unique;
  // Runs parallel to unique: labels[i] names the selections that gave unique[i], so both grow
  // together.
  std::vector<std::vector<std::string>> labels;
  for (std::size_t i = 0; i < probes.size() && i < selections.size(); ++i) {
    for (const TFinding& finding : CheckOneCall(probes[i])) {
      // Findings are compared before any label is put into their texts; with the labels already
      // in, the same fault under two selections would not match.
      const auto seen = std::find(unique.begin(), unique.end(), finding);
      if (seen == unique.end()) {
        unique.push_back(finding);
        labels.push_back({selections[i].Label});
      } else {
        labels[static_cast<std::size_t>(seen - unique.begin())].push_back(selections[i].Label);
      }
    }
  }
  for (std::size_t i = 0; i < unique.size(); ++i) {
    // A fault in all of several calls is summed up as "every selection". One seen with two of six
    // reads "GetPlugInHTML with selection none, ASCII: returned 2" and so on. A single call is
    // named by its label.
    std::string which = labels[i].size() == probes.size() && probes.size() > 1 ? "every selection" : "selection ";
    if (which != "every selection")
      for (std::size_t j = 0; j < labels[i].size(); ++j) which += (j > 0 ? ", " : "") + labels[i][j];
    unique[i].Text = "GetPlugInHTML with " + which + unique[i].Text;
  }
  return unique;
}

// Warnings and notes do not count, and an empty list gives false.
bool BreaksARule(const std::vector<TFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const TFinding& f) { return f.Level == TFinding::Error; });
}

// Gives both forms because the text shows unprintable bytes as "?", while the hex tells which they
// were: "Hi" becomes 48 69 "Hi". The hex stops after 16 bytes, the text after 60.
std::string ShowBytes(const std::string& bytes) { return Hex(bytes) + " " + Shown(bytes); }

std::string ShowText(const std::string& text) { return Shown(text); }
