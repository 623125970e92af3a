// The plug-in host: scanning the plug-in folder and calling a plug-in's GetPlugInHTML.
#include "plugins/PlugInHost.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/SystemPaths.h"
#include "plugins/GuardedBuffer.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

namespace {

unsigned char LowerAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Case-insensitive order, as NTFS lists a folder; names equal but for case keep byte order, so
// the menu comes out the same on every run.
bool PlugInFileOrder(const std::string& a, const std::string& b) {
  const auto lowerLess = [](char x, char y) { return LowerAscii(x) < LowerAscii(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
  return a < b;
}

// Name and description of one library, or nothing when it must be left out. A name or a
// description without its NUL is dropped together with the plug-in rather than cut at the
// buffer's end: such a plug-in has not kept the contract, and a cut could split a character.
std::optional<TPlugInInfo> QueryPlugIn(const std::string& dir, const std::string& fileName) {
  const TDynamicLibrary library = TDynamicLibrary::Load(PathFromUtf8(dir + fileName));
  if (!library) return std::nullopt;
  const auto getName = library.Lookup<TGetPlugInName>(QUORVEL_GET_PLUGIN_NAME);
  if (getName == nullptr) return std::nullopt;
  TGuardedBuffer name(QUORVEL_NAME_SIZE);
  getName(name.Data());
  if (!name.GuardIntact()) return std::nullopt;
  const auto getDescription = library.Lookup<TGetPlugInDescription>(QUORVEL_GET_PLUGIN_DESCRIPTION);
  if (getDescription == nullptr) return std::nullopt;
  TGuardedBuffer description(QUORVEL_NAME_SIZE);
  getDescription(description.Data());
  if (!description.GuardIntact()) return std::nullopt;
  std::optional<std::string> nameText = name.Text();
  std::optional<std::string> descriptionText = description.Text();
  if (!nameText || !descriptionText) return std::nullopt;
  return TPlugInInfo{std::move(*nameText), std::move(*descriptionText), fileName};
}

std::string FormatFaultMessage(const char* messageTemplate, const std::string& plugInName) {
  std::string message = messageTemplate;
  const std::size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, DocumentToUtf8(plugInName));
  return message;
}

}  // namespace

TPlugInFaultError::TPlugInFaultError(const char* messageTemplate, const std::string& plugInName)
    : TQuorvelError(FormatFaultMessage(messageTemplate, plugInName)) {}

std::vector<TPlugInInfo> ScanPlugIns(const std::string& dir) {
  std::vector<std::string> files;
  for (const std::filesystem::path& file : ListLibraryFiles(PathFromUtf8(dir))) files.push_back(PathToUtf8(file));
  std::sort(files.begin(), files.end(), PlugInFileOrder);
  std::vector<TPlugInInfo> plugIns;
  for (const std::string& file : files)
    if (std::optional<TPlugInInfo> info = QueryPlugIn(dir, file)) plugIns.push_back(std::move(*info));
  return plugIns;
}

std::string_view TrimSelection(std::string_view selectedText) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!selectedText.empty() && blank(selectedText.front())) selectedText.remove_prefix(1);
  while (!selectedText.empty() && blank(selectedText.back())) selectedText.remove_suffix(1);
  return selectedText;
}

TPlugInResult InvokePlugIn(const std::string& dir, const TPlugInInfo& plugIn, std::uintptr_t ownerWindow,
                           std::string_view selectedText) {
  TDynamicLibrary library = TDynamicLibrary::Load(PathFromUtf8(dir + plugIn.FileName));
  if (!library) throw TPlugInLoadError();
  // Once loaded for a choice, a library belongs to the process: its globals carry over to the
  // next choice, and code it left behind (callbacks, threads) stays valid.
  library.KeepLoaded();
  const auto getHtml = library.Lookup<TGetPlugInHTML>(QUORVEL_GET_PLUGIN_HTML);
  if (getHtml == nullptr) throw TPlugInLoadError();

  const std::string selection(TrimSelection(selectedText));
  std::array<TGuardedBuffer, 4> pieces{TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE),
                                       TGuardedBuffer(QUORVEL_HTML_SIZE), TGuardedBuffer(QUORVEL_HTML_SIZE)};
  // The result type is one byte wide, so only the lowest byte of what the plug-in returned counts.
  const QUORVEL_BOOL result =
      getHtml(static_cast<QUORVEL_WINDOW>(ownerWindow), selection.empty() ? nullptr : selection.c_str(),
              pieces[0].Data(), pieces[1].Data(), pieces[2].Data(), pieces[3].Data());
  // An overrun is reported even with a false result: the plug-in wrote where it had no right to.
  for (const TGuardedBuffer& piece : pieces)
    if (!piece.GuardIntact()) throw TPlugInFaultError(PlugInOverrunText, plugIn.Name);
  if (result == QUORVEL_FALSE) return {};

  // A piece without its NUL drops the whole result rather than being cut at 10000 bytes: the
  // plug-in has broken the contract, and a cut piece could leave half a tag or half a character.
  std::array<std::optional<std::string>, 4> texts;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    texts[i] = pieces[i].Text();
    if (!texts[i]) throw TPlugInFaultError(PlugInNoEndText, plugIn.Name);
  }
  return TPlugInResult{true, std::move(*texts[0]), std::move(*texts[1]), std::move(*texts[2]),
                       std::move(*texts[3])};
}
