// A scripted stand-in for the user and the desktop shell: answers come from queues, every
// question, message and launch is recorded.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include "ui/Interaction.h"

struct TFileAnswer {
  bool Confirmed;
  std::filesystem::path Path;
};

class TScriptedInteraction : public TInteraction {
public:
  std::deque<int> YesNoAnswers;
  std::deque<TFileAnswer> FileAnswers;
  std::deque<int> ModalResults;
  // What the user does in each modal dialog before it closes with its result, such as typing in
  // its fields; a dialog with none left is closed untouched.
  std::deque<std::function<void(wxDialog&)>> DialogActions;

  struct TQuestion { std::string Text, Caption; };
  struct TError { std::string Caption, Text; };
  std::vector<TQuestion> Questions;
  std::vector<std::string> Messages;
  std::vector<TError> Errors;
  struct TFileDialog {
    std::string Wildcard;
    std::filesystem::path Proposed;
    long Style;
  };
  std::vector<TFileDialog> FileDialogs;
  std::vector<std::string> ModalDialogs;  // the title of each dialog shown
  std::vector<std::string> Opened;
  std::vector<std::string> Started;

  // What the event loop does while a modal dialog is up, before the scripted answer: the
  // window's idle work runs on under a real dialog. Nothing unless a test sets it.
  std::function<void()> WhileShown;

  // An answer the real box can give besides Yes (6) and No (7): Escape or its close button.
  static constexpr int Dismissed = 0;

  // A question or a file dialog that the test did not script fails the test: an answer nobody
  // chose would let it pass for the wrong reason.
  int AskYesNo(const std::string& text, const std::string& caption) override {
    Questions.push_back({text, caption});
    Shown(nullptr);
    if (YesNoAnswers.empty()) {
      ADD_FAILURE() << "unscripted question: " << text;
      return Dismissed;
    }
    return Pop(YesNoAnswers, Dismissed);
  }
  void ShowMessage(const std::string& text) override {
    Messages.push_back(text);
    Shown(nullptr);
  }
  void ShowError(const std::string& caption, const std::string& text) override {
    Errors.push_back({caption, text});
    Shown(nullptr);
  }
  bool ExecuteFileDialog(wxFileDialog& dialog, std::filesystem::path& fileName) override {
    FileDialogs.push_back({std::string(dialog.GetWildcard().utf8_str()), fileName, dialog.GetWindowStyle()});
    Shown(&dialog);
    if (FileAnswers.empty()) ADD_FAILURE() << "unscripted file dialog";
    const TFileAnswer answer = Pop(FileAnswers, TFileAnswer{false, {}});
    if (answer.Confirmed) fileName = answer.Path;
    return answer.Confirmed;
  }
  int ShowModal(wxDialog& dialog) override;
  void ShellOpen(wxWindow*, const std::string& target) override { Opened.push_back(target); }
  void ShellRunProgram(wxWindow*, const std::string& path) override { Started.push_back(path); }

  // A modal dialog's time on the screen, as the toolkit's hook on modal dialogs sees it.
  void Shown(wxDialog* dialog) {
    if (wxModalDialogHook::CallEnter(dialog) != wxID_NONE) return;
    const wxModalDialogHookExitGuard closes(dialog);
    if (WhileShown) WhileShown();
  }

private:
  template <typename T>
  static T Pop(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};
