// The question Save asks when a page's declaration and its encoding disagree.
#include "app/SaveEncoding.h"

#include <wx/string.h>

#include "app/SourceEditor.h"
#include "ui/AskYesNo.h"
#include "ui/Interaction.h"

namespace {

// The four %s take, in order, the declared name, the page's own, the declared and the own again:
// declared A and own B read A, B, A, B. A reworded text must keep that order and count, since
// Format fills them by position.
const char* const DeclaredEncodingQuestion =
    "页面声明的编码是 %s，而页面现在的编码是 %s。\n"
    "是否按声明的编码 %s 保存（转换页面）？选择“否”则仍按 %s 保存。";
const char* const DeclaredEncodingCaption = "提示";

}  // namespace

std::optional<TPageEncoding> ChooseSaveEncoding(TInteraction& interaction, const TSourceEditor& editor) {
  const TPageEncoding& own = editor.Encoding();
  const std::optional<TPageEncoding> declared = editor.ContradictedDeclaration();
  if (!declared) return own;
  const wxString declaredName = wxString::FromUTF8(EncodingDisplayName(*declared));
  const wxString ownName = wxString::FromUTF8(EncodingDisplayName(own));
  const wxString question =
      wxString::Format(wxString::FromUTF8(DeclaredEncodingQuestion), declaredName, ownName, declaredName, ownName);
  // Only an explicit Yes or No yields an encoding; any other answer falls to default and returns
  // nothing.
  switch (interaction.AskYesNo(question.utf8_string(), DeclaredEncodingCaption)) {
    case IdYes: return declared;
    case IdNo: return own;
    default: return std::nullopt;
  }
}
