// The main window's waiter while a plug-in call runs in its host: the window keeps painting and
// takes no keyboard or mouse input (menu commands reach the window, which refuses them during a
// call), and a call that runs long without a window of its own, or one the user wants to close
// the window during, gets a small box offering to stop it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "plugins/PlugInHost.h"

class wxDialog;
class wxEventLoopActivator;
class wxEventLoopBase;
class wxWindow;
class wxEventFilter;

// Whether the process shows a window of its own on the screen that is transient for (X11) or
// owned by (Windows) owner, or that belongs to it (its _NET_WM_PID on X11). False where that
// cannot be found out.
bool ProcessShowsWindow(long process, std::uintptr_t owner);

class TPlugInWait {
 public:
  // How long a call runs before the box is offered.
  static constexpr std::chrono::milliseconds BoxDelay{2000};

  // plugInName in UTF-8. mainWindow must outlive the waiter. current, when given, points to the
  // waiter while it lives.
  TPlugInWait(wxWindow* mainWindow, const std::string& plugInName, TPlugInWait** current = nullptr);
  ~TPlugInWait();
  TPlugInWait(const TPlugInWait&) = delete;
  TPlugInWait& operator=(const TPlugInWait&) = delete;

  // The waiter of TPlugInHosts::Invoke.
  TWaitAnswer operator()(std::chrono::milliseconds elapsed, long hostProcess);

  // The box while it shows, nullptr otherwise.
  wxDialog* Box() const { return FBox; }

  // The user asked to close the main window: the box comes at once and stays until answered,
  // even while the plug-in shows a window of its own, since one hanging there could not be
  // stopped otherwise.
  void OfferStop() { FStopOffered = true; }

 private:
  void ShowBox();
  void CloseBox();

  wxWindow* FMainWindow;
  std::string FPlugInName;
  TPlugInWait** FCurrent;
  wxDialog* FBox = nullptr;
  // Drops keyboard and mouse input to every window but the box while the call runs.
  std::unique_ptr<wxEventFilter> FInputFilter;
  // An event loop of our own when none runs (a call made before the main loop starts).
  std::unique_ptr<wxEventLoopBase> FOwnLoop;
  std::unique_ptr<wxEventLoopActivator> FOwnLoopActive;
  std::chrono::milliseconds FBoxDue = BoxDelay;
  std::chrono::milliseconds FElapsed{0};
  std::chrono::milliseconds FNextLook{0};
  bool FStopAsked = false;
  bool FStopOffered = false;
  // The box was brought by a close request: the plug-in's own window does not take it away.
  bool FBoxForced = false;
};

// Texts of the box, UTF-8; "%s" stands for the plug-in's name.
inline constexpr const char* PlugInStillRunningText = "插件“%s”仍在运行。";
inline constexpr const char* StopPlugInText = "停止插件";
inline constexpr const char* KeepWaitingText = "继续等待";
