// quorvel-plugin-check: runs plug-in libraries the way the editor does (in the plug-in host
// program) and reports every broken rule of the plug-in contract, one line each, with the fix.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "platform/QuorvelError.h"
#include "platform/SystemPaths.h"
#include "platform/TextFile.h"
#include "plugins/PlugInStep.h"
#include "text/CodePage.h"
#include "text/PageEncoding.h"
#include "text/Utf8.h"
#include "tools/plugin-check/PlugInRules.h"

namespace {

constexpr const char* Usage =
    "usage: quorvel-plugin-check [--timeout SECONDS] LIBRARY...\n"
    "       quorvel-plugin-check [--timeout SECONDS] --merge PAGE.htm [--select TEXT] LIBRARY\n"
    "Checks plug-in libraries against the editor's plug-in contract: one line per finding, exit status 1\n"
    "when a rule is broken. --merge prints the page as the editor makes it after one step with the plug-in,\n"
    "the first occurrence of TEXT among the page's characters selected (without --select: nothing selected,\n"
    "the caret at the start). What plug-ins print goes to the error output.\n";

struct TOptions {
  std::chrono::milliseconds Timeout{5000};
  std::optional<std::string> MergePage;
  std::optional<std::string> Select;
  std::vector<std::string> Libraries;
};

std::optional<TOptions> ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--timeout" && hasValue) {
      double seconds = 0;
      const std::string value = argv[++i];
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (parsed.ec != std::errc() || seconds <= 0) return std::nullopt;
      options.Timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    } else if (argument == "--merge" && hasValue) {
      options.MergePage = argv[++i];
    } else if (argument == "--select" && hasValue) {
      options.Select = argv[++i];
    } else if (argument.starts_with("--")) {
      return std::nullopt;
    } else {
      options.Libraries.push_back(argument);
    }
  }
  if (options.Libraries.empty() || (options.MergePage && options.Libraries.size() != 1)) return std::nullopt;
  if (options.Select && !options.MergePage) return std::nullopt;
  return options;
}

const char* LevelName(TFinding::TLevel level) {
  switch (level) {
    case TFinding::Error: return "error";
    case TFinding::Warning: return "warning";
    default: return "note";
  }
}

void Print(const std::string& library, const std::vector<TFinding>& findings) {
  for (const TFinding& finding : findings)
    std::cout << library << ": " << LevelName(finding.Level) << ": " << finding.Text << "\n";
}

// The whole file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
  try {
    return LoadFileBytes(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// All rules on one library; true when none is broken.
bool CheckLibrary(const std::string& shownName, const std::string& path, TPlugInProbe& probe,
                  const TLibraryFile& own) {
  const std::optional<std::string> bytes = ReadWhole(PathFromUtf8(path));
  if (!bytes) {
    std::cout << shownName << ": error: cannot be read; check the file's permissions\n";
    return false;
  }
  const TLibraryFile file = ReadLibraryFile(*bytes);
  std::vector<TFinding> findings = CheckLibraryFile(file, own);
  if (BreaksARule(findings)) {  // another machine's library cannot be run here
    Print(shownName, findings);
    return false;
  }
  const TQueryProbe query = probe.Query(path);
  if (query.Name && query.Name->HasNul)
    std::cout << shownName << ": " << MachineName(file) << " library, name " << ShowText(query.Name->Text) << "\n";
  const std::vector<TFinding> queryFindings = CheckQuery(query);
  findings.insert(findings.end(), queryFindings.begin(), queryFindings.end());
  if (query.End.Kind == TProbeEnd::Returned && query.HasHtml) {
    const std::vector<TProbeSelection> selections = StandardSelections();
    std::vector<TCallProbe> calls;
    for (const TProbeSelection& selection : selections) calls.push_back(probe.Call(path, selection.Passed));
    const std::vector<TFinding> callFindings = CheckCalls(selections, calls);
    findings.insert(findings.end(), callFindings.begin(), callFindings.end());
    // The slowest call that returned; the others have no time.
    std::optional<std::size_t> slowest;
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i].End.Kind == TProbeEnd::Returned && (!slowest || calls[i].Elapsed > calls[*slowest].Elapsed))
        slowest = i;
    if (slowest) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.3f",
                    std::chrono::duration<double, std::milli>(calls[*slowest].Elapsed).count());
      findings.push_back({TFinding::Note, std::string("GetPlugInHTML took at most ") + figure + " ms (selection " +
                                              selections[*slowest].Label + ")"});
    }
  }
  Print(shownName, findings);
  const bool broken = BreaksARule(findings);
  std::cout << shownName << ": " << (broken ? "breaks the plug-in contract" : "keeps the plug-in contract") << "\n";
  return !broken;
}

// The text given to --select as characters: the ANSI code page's on Windows, where it is the
// document code page; UTF-8 elsewhere, as terminals type it, or else the document code page.
std::string SelectedTextAsUtf8(const std::string& text) {
#ifdef _WIN32
  return DocumentToUtf8(text);
#else
  if (WellFormedUtf8Run(text, 0, 0x110000) == text.size()) return text;
  return DocumentToUtf8(text);
#endif
}

// One step of the editor on the page with the plug-in's pieces, printed to standard output. As in
// the editor, the plug-in reads and writes the document code page whatever the page's encoding.
int Merge(const TOptions& options, const std::string& path, TPlugInProbe& probe) {
  const std::optional<std::string> page = ReadWhole(*options.MergePage);
  if (!page) {
    std::cerr << *options.MergePage << ": the page cannot be read\n";
    return 2;
  }
  const TPageEncoding pageEncoding = DetectPageEncoding(*page);
  // A UTF-16 page's text is its UTF-8, and goes back to UTF-16 at the end.
  std::string pageBytes = FileToPageText(TFileText(*page), pageEncoding).Bytes;
  const auto toFile = [&](std::string text) { return PageTextToFile(TPageText(std::move(text)), pageEncoding).Bytes; };
  const std::string byteOrderMark = pageEncoding.Kind == TPageEncoding::Utf8Bom ? pageBytes.substr(0, 3) : "";
  pageBytes.erase(0, byteOrderMark.size());  // the editor's text holds no byte-order mark
  const TPageEncoding encoding = PieceEncoding(pageEncoding);
  TPageRange range;
  if (options.Select) {
    // Found among the page's characters, as the editor selects: never from the middle of one.
    const std::string wanted = SelectedTextAsUtf8(*options.Select);
    const std::string text = PageToUtf8(TPageText(pageBytes), encoding);
    const std::size_t at = wanted.empty() ? std::string::npos : text.find(wanted);
    if (at == std::string::npos) {
      std::cerr << *options.MergePage << ": the text to select does not occur in the page\n";
      return 2;
    }
    const std::size_t start = Utf8ToPage(std::string_view(text).substr(0, at), encoding).Bytes.size();
    range = {start, start + Utf8ToPage(std::string_view(text).substr(at, wanted.size()), encoding).Bytes.size()};
  }
  const TCodePageText selected =
      PageToCodePage(TPageText(pageBytes.substr(range.Start, range.End - range.Start)), encoding);
  const TProbeSelection selection = MakeSelection("given", selected.Bytes);
  const TCallProbe call = probe.Call(path, selection.Passed);
  const std::vector<TFinding> findings = CheckCalls({selection}, {call});
  for (const TFinding& finding : findings) std::cerr << path << ": " << LevelName(finding.Level) << ": " << finding.Text << "\n";
  if (BreaksARule(findings)) return 1;
  if ((call.Result & 0xFF) == 0) {
    std::cerr << path << ": returned false: the editor leaves the page as it is\n";
    std::cout << byteOrderMark << toFile(pageBytes);
    return 0;
  }
  const auto back = [&](const TProbeBuffer& piece) { return CodePageToPage(TCodePageText(piece.Text), encoding); };
  const TPlugInStep step = ComputePlugInStep(
      TPageText(pageBytes), range,
      {back(call.Pieces[0]), back(call.Pieces[1]), back(call.Pieces[2]), back(call.Pieces[3])});
  std::cout << byteOrderMark << toFile(step.Text.Bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareConsole();
  const std::optional<TOptions> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << Usage;
    return 2;
  }
  TPlugInProbe probe(options->Timeout);
  const TLibraryFile own = ReadLibraryFile(ReadWhole(GetExecutablePath()).value_or(""));
  try {
    if (options->MergePage)
      return Merge(*options, PathToUtf8(std::filesystem::absolute(options->Libraries.front())), probe);
    bool allKept = true;
    for (const std::string& library : options->Libraries) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(library, error)) {
        std::cout << library << ": error: no such file\n";
        allKept = false;
        continue;
      }
      try {
        allKept = CheckLibrary(library, PathToUtf8(std::filesystem::absolute(library)), probe, own) && allKept;
      } catch (const TQuorvelError& error) {
        // No host runs this library (its host program is missing beside the checker, say):
        // the other libraries are still checked.
        std::cout << library << ": error: cannot be run: " << error.what() << "\n";
        allKept = false;
      }
    }
    return allKept ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "quorvel-plugin-check: " << error.what() << "\n";
    return 2;
  }
}
