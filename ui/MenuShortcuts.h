// Menu shortcuts taken from key events: the toolkit matches most of them itself, but on X servers
// whose keymap gives Alt a second modifier (Meta) GTK misses those with Alt. The window's key
// hook, which sees every key its controls are given, finds them here.
#pragma once

class wxKeyEvent;
class wxMenuBar;
class wxWindow;

// When key is the shortcut of an enabled item of menuBar, sends that item's command to window
// and returns true.
bool RunMenuShortcut(wxWindow& window, wxMenuBar& menuBar, const wxKeyEvent& key);
