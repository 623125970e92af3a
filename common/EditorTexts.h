// The texts the editor shows about the page and where the user is: the window's title, the
// caret's place, the names the Save dialog proposes.
#pragma once

#include <filesystem>
#include <string>

// The name a page without a file goes by in the title.
inline constexpr const char* UntitledPageName = "无标题";
// The name Save proposes for a page without a file.
inline constexpr const char* NewPageFileName = "新网页.htm";
// The extension Save adds to a name typed without one.
inline constexpr const char* DefaultPageExtension = ".htm";

// "<name>* - Quorvel" while the page has changes not saved, "<name> - Quorvel" otherwise; the
// name is the file's name without its folder, or UntitledPageName for a page without a file.
// A byte of the name that is no UTF-8, and a control character, shows as U+FFFD.
std::string WindowTitleOf(const std::filesystem::path& fileName, bool modified);

// The caret's place for the status bar; line and column count from 1.
std::string CaretPlaceText(long line, long column);

// The name the Save dialog proposes: the page's own file name, or NewPageFileName.
std::filesystem::path ProposedSaveName(const std::filesystem::path& fileName);

// The name as typed, with DefaultPageExtension added when its file name has no extension.
std::filesystem::path WithPageExtension(const std::filesystem::path& typed);

// The status bar's notes after a search and a Replace All.
inline constexpr const char* WrappedToStartNote = "已到文档末尾，从开头继续查找";
inline constexpr const char* WrappedToEndNote = "已到文档开头，从末尾继续查找";
std::string NotFoundNote(const std::string& text);
std::string ReplacedNote(long count);
// While Replace All gathers its matches on a large page, and when a change of the text meanwhile
// ended it with nothing replaced.
inline constexpr const char* ReplacingNote = "正在全部替换…";
inline constexpr const char* ReplaceCancelledNote = "文本已改变，全部替换已取消";
// While Find Next or Find Previous searches a large page, and when a change of the text
// meanwhile ended it.
inline constexpr const char* FindingNote = "正在查找…";
inline constexpr const char* FindCancelledNote = "文本已改变，查找已取消";
