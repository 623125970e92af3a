// Under a Chinese locale the toolkit's own texts are Chinese: the save question's buttons read
// 是 and 否, an error box's button 确定. Runs in a process started with LANG=zh_CN.UTF-8 (the
// ctest test gui_chinese_locale); elsewhere it is skipped, since the locale is the process's.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/translation.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Keys.h"
#include "ui/AskYesNo.h"
#include "ui/Translations.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

bool ChineseRun() {
  const char* lang = std::getenv("LANG");
  return lang != nullptr && std::string(lang).rfind("zh_CN", 0) == 0;
}

#ifdef __WXGTK__
// The visible message box, or null.
GtkDialog* ShownMessageBox() {
  GList* windows = gtk_window_list_toplevels();
  GtkDialog* found = nullptr;
  for (GList* w = windows; w != nullptr; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_DIALOG(w->data);
  g_list_free(windows);
  return found;
}

std::string ButtonLabel(GtkDialog* box, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(box, response);
  const char* label = button != nullptr && GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
  return label != nullptr ? label : "";
}
#endif

TEST(ChineseLocale, QuestionAndErrorBoxesShowChineseButtons) {
  if (!ChineseRun()) GTEST_SKIP() << "run with LANG=zh_CN.UTF-8 (ctest -R gui_chinese_locale)";
#ifndef __WXGTK__
  GTEST_SKIP() << "the system's own boxes carry the system's language";
#else
  UseSystemLanguage();
  ASSERT_NE(wxTranslations::Get(), nullptr);
  std::vector<std::string> labels;
  // Reads the box's buttons once it is up, then answers No (or closes it).
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GtkDialog* box = ShownMessageBox();
    if (box == nullptr) return;
    labels = {ButtonLabel(box, GTK_RESPONSE_YES), ButtonLabel(box, GTK_RESPONSE_NO), ButtonLabel(box, GTK_RESPONSE_OK)};
    gtk_dialog_response(box, labels[1].empty() ? GTK_RESPONSE_OK : GTK_RESPONSE_NO);
  });
  timer.Start(50);
  EXPECT_EQ(AskYesNo("文件已经修改，是否保存？", "提示"), IdNo);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_NE(labels[0].find("是"), std::string::npos) << labels[0];
  EXPECT_NE(labels[1].find("否"), std::string::npos) << labels[1];
  labels.clear();
  wxMessageBox("x", "Quorvel", wxOK | wxICON_ERROR);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_NE(labels[2].find("确定"), std::string::npos) << labels[2];
  timer.Stop();
#endif
}

}  // namespace
