// The recovery copy's contents and its file format.
#include "common/RecoveryCopy.h"

#include <charconv>
#include <utility>
#include <vector>

#include "platform/SystemPaths.h"
#include "text/CodePageCodec.h"
#include "text/TextLines.h"

namespace {

const std::string_view FormatLine = "Quorvel recovery copy 3\n";
// The second format: the same without the codes the page uses.
const std::string_view SecondFormatLine = "Quorvel recovery copy 2\n";
// The first format: the same without the file's stamp.
const std::string_view FirstFormatLine = "Quorvel recovery copy 1\n";

struct TKindName {
  TPageEncoding::TKind Kind;
  std::string_view Name;
};
constexpr TKindName KindNames[] = {
    {TPageEncoding::CodePage, "codepage"}, {TPageEncoding::Utf8, "utf-8"},      {TPageEncoding::Utf8Bom, "utf-8-bom"},
    {TPageEncoding::Charset, "charset"},   {TPageEncoding::Utf16Le, "utf-16le"}, {TPageEncoding::Utf16Be, "utf-16be"},
};

std::string_view NameOfKind(TPageEncoding::TKind kind) {
  for (const TKindName& entry : KindNames)
    if (entry.Kind == kind) return entry.Name;
  return "codepage";
}

std::optional<TPageEncoding::TKind> KindOfName(std::string_view name) {
  for (const TKindName& entry : KindNames)
    if (entry.Name == name) return entry.Kind;
  return std::nullopt;
}

// "<key> <length>\n<value>\n"
void PutField(std::string& out, std::string_view key, std::string_view value) {
  out.append(key).append(" ").append(std::to_string(value.size())).append("\n").append(value).append("\n");
}

// Reads the field named key from the front of rest; nothing when it is not there whole.
std::optional<std::string_view> TakeField(std::string_view& rest, std::string_view key) {
  if (rest.substr(0, key.size()) != key || rest.substr(key.size(), 1) != " ") return std::nullopt;
  rest.remove_prefix(key.size() + 1);
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '\n')
    return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
  // Compared without adding to length, which a damaged file may give as the largest number.
  if (length >= rest.size() || rest[length] != '\n') return std::nullopt;
  const std::string_view value = rest.substr(0, length);
  rest.remove_prefix(length + 1);
  return value;
}

// "<modified> <size>", empty for no file, "?" when not known.
std::string StampText(const TRecoveryCopy& copy) {
  if (!copy.FileStampKnown) return "?";
  if (!copy.FileStamp) return {};
  return std::to_string(copy.FileStamp->Modified) + " " + std::to_string(copy.FileStamp->Size);
}

// Whether text is a stamp's form; into stamp and known when it is.
bool ReadStamp(std::string_view text, std::optional<TFileStamp>& stamp, bool& known) {
  stamp.reset();
  known = text != "?";
  if (text.empty() || !known) return true;
  TFileStamp read;
  const char* const end = text.data() + text.size();
  const auto [afterTime, timeError] = std::from_chars(text.data(), end, read.Modified);
  if (timeError != std::errc() || afterTime == end || *afterTime != ' ') return false;
  const auto [afterSize, sizeError] = std::from_chars(afterTime + 1, end, read.Size);
  if (sizeError != std::errc() || afterSize != end || afterSize == afterTime + 1) return false;
  stamp = read;
  return true;
}

// The codes a page uses for characters with several, each in hexadecimal, apart by spaces:
// "879A FA5B".
std::string CodesText(const std::vector<std::string>& codes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::string& code : codes) {
    if (!text.empty()) text += ' ';
    for (const char c : code) {
      const auto b = static_cast<unsigned char>(c);
      text.append({Digits[b >> 4], Digits[b & 0xF]});
    }
  }
  return text;
}

// Whether text is a list of codes' form; into codes when it is.
bool ReadCodes(std::string_view text, std::vector<std::string>& codes) {
  codes.clear();
  if (text.empty()) return true;
  for (;;) {
    const std::size_t space = text.find(' ');
    const std::string_view hex = text.substr(0, space);
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 8) return false;
    std::string code;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      unsigned value = 0;
      const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
      if (error != std::errc() || end != hex.data() + i + 2) return false;
      code += static_cast<char>(value);
    }
    codes.push_back(std::move(code));
    if (space == std::string_view::npos) return true;
    text.remove_prefix(space + 1);
  }
}

}  // namespace

TRecoveryCopy MakeRecoveryCopy(std::string_view utf8, const TPageEncoding& encoding,
                               const std::filesystem::path& fileName) {
  std::string lines = LineBreaksToCrLf(utf8);
  try {
    return {fileName, encoding, false, PageTextToFile(Utf8ToPage(lines, encoding), encoding).Bytes};
  } catch (const TUnrepresentableCharError&) {
    // Saving would refuse this text until the character is taken out; the copy keeps it as typed.
    return {fileName, encoding, true, std::move(lines)};
  }
}

std::string EncodeRecoveryCopy(const TRecoveryCopy& copy) {
  std::string out(FormatLine);
  PutField(out, "name", PathToUtf8(copy.FileName));
  PutField(out, "file", StampText(copy));
  PutField(out, "encoding", NameOfKind(copy.Encoding.Kind));
  PutField(out, "charset", copy.Encoding.CharsetName);
  PutField(out, "marked", copy.Encoding.Marked ? "1" : "0");
  PutField(out, "codes", CodesText(copy.Encoding.ChosenCodes));
  PutField(out, "form", copy.Utf8Text ? "utf-8" : "page");
  PutField(out, "page", copy.Bytes);
  return out;
}

std::optional<TRecoveryCopy> DecodeRecoveryCopy(std::string_view file) {
  const bool first = file.substr(0, FirstFormatLine.size()) == FirstFormatLine;
  const bool second = file.substr(0, SecondFormatLine.size()) == SecondFormatLine;
  if (!first && !second && file.substr(0, FormatLine.size()) != FormatLine) return std::nullopt;
  std::string_view rest = file.substr(FormatLine.size());
  const auto name = TakeField(rest, "name");
  std::optional<TFileStamp> stamp;
  bool stampKnown = false;
  if (!first) {
    const auto stampText = TakeField(rest, "file");
    if (!stampText || !ReadStamp(*stampText, stamp, stampKnown)) return std::nullopt;
  }
  const auto kind = TakeField(rest, "encoding");
  const auto charset = TakeField(rest, "charset");
  const auto marked = TakeField(rest, "marked");
  std::vector<std::string> codes;
  if (!first && !second) {
    const auto codesText = TakeField(rest, "codes");
    if (!codesText || !ReadCodes(*codesText, codes)) return std::nullopt;
  }
  const auto form = TakeField(rest, "form");
  const auto page = TakeField(rest, "page");
  if (!name || !kind || !charset || !marked || !form || !page || !rest.empty() || !KindOfName(*kind) || (*marked != "0" && *marked != "1") ||
      (*form != "page" && *form != "utf-8"))
    return std::nullopt;
  TRecoveryCopy copy;
  copy.FileName = PathFromUtf8(*name);
  copy.Encoding.Kind = *KindOfName(*kind);
  copy.Encoding.CharsetName = std::string(*charset);
  copy.Encoding.Marked = *marked == "1";
  copy.Encoding.ChosenCodes = std::move(codes);
  copy.Utf8Text = *form == "utf-8";
  copy.Bytes = std::string(*page);
  copy.FileStamp = stamp;
  copy.FileStampKnown = stampKnown;
  // Older copies do not say which codes the page used: its bytes tell, as at Open.
  if ((first || second) && !copy.Utf8Text) copy.Encoding = WithCodesOf(std::move(copy.Encoding), copy.Bytes);
  return copy;
}
