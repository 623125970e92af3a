// The yes/no question box, owned by the application's main window.
#include "ui/AskYesNo.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

int AskYesNo(const std::string& text, const std::string& caption) {
  wxMessageDialog box(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxString::FromUTF8(text),
                      wxString::FromUTF8(caption), wxYES_NO | wxYES_DEFAULT | wxICON_NONE);
  switch (box.ShowModal()) {
    case wxID_YES: return IdYes;
    case wxID_NO: return IdNo;
    default: return 0;
  }
}
