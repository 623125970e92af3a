// The pre-scan for a page's charset declaration: where browsers find one and where they do not.
#include "text/CharsetPrescan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds small HTML pages to PrescanCharset and DeclaredCharset and compares the charset each one
// finds with the name a table row expects. Both tables share this row type, whose Page is a
// std::string so that a row can join long fillers to a declaration. The first table goes through
// PrescanCharset, which looks no further than PrescanLength bytes. The second goes through
// DeclaredCharset, which also finds declarations later in the head. Charset holds the name from
// the TCharset found, not the label written in the page, so a page saying gb2312 expects GB18030.
struct TPrescanCase {
  const char* Name;
  std::string Page;
  const char* Charset;  // nullptr: no declaration found
};

// Rows that must skip something usually put a different charset in the skipped place, so a wrong
// match shows up as a wrong name. In InsideComment the comment says big5 and the real tag koi8-r,
// and only KOI8-R passes. For repeated attributes the first one counts even when that leaves no
// declaration: refresh before content-type gives nullptr.
const TPrescanCase Cases[] = {
    {"MetaCharset", "<html><head><meta charset=\"big5\">", "Big5"},
    {"UpperCaseUnquoted", "<META CHARSET=BIG5>", "Big5"},
    {"SingleQuotesAndSpaces", "<meta charset = ' big5 ' >", "Big5"},
    {"SlashAfterMeta", "<meta/charset=\"big5\">", "Big5"},
    {"HttpEquivBeforeContent", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">",
     "Shift_JIS"},
    {"ContentBeforeHttpEquiv", "<meta content=\"text/html; charset=euc-kr\" http-equiv=\"content-type\">",
     "EUC-KR"},
    {"QuotedCharsetInContent", "<meta http-equiv=content-type content=\"text/html;charset='koi8-r'\">",
     "KOI8-R"},
    {"GbFamilyIsOne", "<meta charset=\"gb2312\">", "GB18030"},
    {"ContentWithoutHttpEquiv", "<meta content=\"text/html; charset=euc-kr\">", nullptr},
    {"HttpEquivOfAnotherKind", "<meta http-equiv=\"refresh\" content=\"5; charset=big5\">", nullptr},
    {"InsideComment", "<!-- <meta charset=\"big5\"> --><meta charset=\"koi8-r\">", "KOI8-R"},
    {"UnclosedComment", "<!-- <meta charset=\"big5\">", nullptr},
    {"InsideAnotherTagsAttribute", "<p title='<meta charset=\"big5\">'><meta charset=utf-8>", "UTF-8"},
    {"InsideProcessingInstruction", "<?xml <meta charset=big5> ?><meta charset=utf8>", "UTF-8"},
    {"UnknownLabelThenKnown", "<meta charset=\"x-klingon\"><meta charset=\"big5\">", "Big5"},
    {"FirstOfRepeatedAttribute", "<meta charset=\"big5\" charset=\"utf-8\">", "Big5"},
    {"FirstOfRepeatedHttpEquiv",
     "<meta http-equiv=refresh http-equiv=content-type content=\"text/html; charset=big5\">", nullptr},
    {"FirstOfRepeatedContent",
     "<meta http-equiv=content-type content=text/html content=\"text/html; charset=big5\">", nullptr},
    {"RepeatsOfOtherAttributesBetween", "<meta a=1 b=2 a=3 charset=big5 a=4 b=5 charset=utf-8 a>", "Big5"},
    {"MetaWithoutSeparator", "<metacharset=\"big5\">", nullptr},
    {"Utf16ReadsAsUtf8", "<meta charset=\"utf-16le\">", "UTF-8"},
    {"UserDefinedReadsAsWindows1252", "<meta charset=\"x-user-defined\">", "windows-1252"},
    {"Latin1ReadsAsWindows1252", "<meta charset=\"ISO-8859-1\">", "windows-1252"},
    {"UnterminatedAttributeValue", "<meta charset=\"big5", nullptr},
    {"TextOnly", "charset=big5", nullptr},
};

class Prescan : public testing::TestWithParam<TPrescanCase> {};

TEST_P(Prescan, FindsTheDeclarationABrowserFinds) {
  const TCharset* found = PrescanCharset(GetParam().Page);
  if (GetParam().Charset == nullptr) {
    // The streamed message is evaluated only when the expectation fails, which means found is not
    // null, so reading found->Name here never dereferences a null pointer.
    EXPECT_EQ(found, nullptr) << found->Name;
  } else {
    // ASSERT rather than EXPECT: it leaves the test on null, before the next line reads
    // found->Name.
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Name, GetParam().Charset);
  }
}

// The row's Name becomes the test's name, so it must be unique within its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, Prescan, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Prescan, LooksAtTheFirstKilobyteOnly) {
  const std::string meta = "<meta charset=big5>";
  // The padding makes the page exactly PrescanLength bytes, so the closing '>' is the last byte
  // looked at. With one more space, below, that '>' falls outside and the tag is incomplete.
  EXPECT_NE(PrescanCharset(std::string(PrescanLength - meta.size(), ' ') + meta), nullptr);
  EXPECT_EQ(PrescanCharset(std::string(PrescanLength - meta.size() + 1, ' ') + meta), nullptr);
}

// Declarations past the first kilobyte: honoured while the head lasts, as browsers do.
const std::string Licence = "<!--" + std::string(3000, 'L') + "-->";
// The 2000 filler bytes push the inner koi8-r tag past the first kilobyte, so it is the scan of
// the rest of the head that has to step over the script's text.
const std::string LongScript = "<script>var a = '" + std::string(2000, 's') + "<meta charset=koi8-r>';</script>";

// Fillers of 2000 or 3000 bytes keep most declarations here out of the first kilobyte.
// JustWithinTheBound subtracts 10 bytes for the opening "<head><!--", 3 for "-->" and 19 for the
// meta tag, so the page ends exactly at HeadScanLength; changing any of those strings means
// changing its number.
const TPrescanCase LateCases[] = {
    {"AfterLongComment", "<!DOCTYPE html><html><head>" + Licence + "<meta charset=\"big5\">", "Big5"},
    {"HttpEquivAfterLongComment",
     Licence + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">", "Shift_JIS"},
    // A <meta> in the text of a script is no declaration; the one after the script is.
    {"AfterLongScript", "<html><head>" + LongScript + "<meta charset=big5>", "Big5"},
    {"OnlyInsideScript", "<html><head>" + LongScript + "</head><body>", nullptr},
    {"AfterLongStyle", "<head><STYLE>p{}" + std::string(2000, ' ') + "<meta charset=koi8-r></Style><meta charset=big5>",
     "Big5"},
    {"AfterLongTitle", "<head><title>" + std::string(2000, 't') + "</title>\r\n<meta charset=euc-kr>", "EUC-KR"},
    {"AfterManyLinks", "<head>" + [] {
       std::string links;
       // Ten links of 40 bytes and thirty of 41 make 1630 bytes, enough to carry the declaration
       // past the first kilobyte using only elements that belong in a head.
       for (int i = 0; i < 40; ++i) links += "<link rel=stylesheet href=\"style" + std::to_string(i) + ".css\">\n";
       return links;
     }() + "<base href=/><meta charset=big5>",
     "Big5"},
    // The head has ended: the body's declarations do not count.
    {"AfterHeadClose", "<head>" + Licence + "</head><meta charset=big5>", nullptr},
    {"InBody", Licence + "<body><meta charset=big5>", nullptr},
    {"AfterText", "<head>" + Licence + "Hello<meta charset=big5>", nullptr},
    {"AfterAnotherElement", Licence + "<div></div><meta charset=big5>", nullptr},
    {"UnclosedLongComment", "<head><!--" + std::string(3000, 'L') + "<meta charset=big5>", nullptr},
    // The look stops after HeadScanLength bytes.
    {"PastTheBound", "<head><!--" + std::string(HeadScanLength, 'L') + "--><meta charset=big5>", nullptr},
    {"JustWithinTheBound",
     "<head><!--" + std::string(HeadScanLength - 10 - 3 - 19, 'L') + "--><meta charset=big5>", "Big5"},
    // The first kilobyte is pre-scanned as before, body and all.
    {"BodyMetaInFirstKilobyte", "<body><p>x</p><meta charset=big5>" + Licence, "Big5"},
};

// A fixture of its own, because these rows call DeclaredCharset; PrescanCharset alone would miss
// the late declarations.
class LateDeclaration : public testing::TestWithParam<TPrescanCase> {};

TEST_P(LateDeclaration, IsHonouredWhileTheHeadLasts) {
  const TCharset* found = DeclaredCharset(GetParam().Page);
  if (GetParam().Charset == nullptr) {
    EXPECT_EQ(found, nullptr) << found->Name;
  } else {
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Name, GetParam().Charset);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, LateDeclaration, testing::ValuesIn(LateCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
