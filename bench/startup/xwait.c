/* Polls the X server for the benchmark of start-up and responsiveness.
 *
 *   xwait launch PROGRAM [ARGS...]
 *       Starts the program and polls every 2 ms until a window of its process (_NET_WM_PID) is
 *       managed by the window manager (WM_STATE), mapped and viewable. Prints
 *       "PID MILLISECONDS WINDOW CPU-MILLISECONDS" and leaves the program running.
 *   xwait window PID TITLE-PART [SECONDS [EXCEPT]]
 *       Waits for a viewable window of the process whose title holds TITLE-PART ("" for any),
 *       other than the window EXCEPT; prints its id.
 *   xwait idle PID [IDLE-MS]
 *       Waits until the process used at most 2% CPU over IDLE-MS (1000).
 *   xwait watch PID WINDOW DIALOG [IDLE-MS]
 *       Presses Return to confirm DIALOG (a file dialog of the process, with its input focus).
 *       Sends _NET_WM_PING to WINDOW back to back and times each answer: a ping waits exactly as
 *       long as the program's event loop handles no event. The open ends with the answer to
 *       the first ping sent after DIALOG went away; from then on the longest wait is the
 *       longest stall. Ends when the process used at most 2% CPU over IDLE-MS (1000) and
 *       prints the open's time, the longest stall after it with the CPU time its main thread
 *       had in it, the most CPU time the main thread had in any one stall (the stall on an
 *       idle machine), and the time and the CPU time from the key until idle.
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static Display *dpy;
static Atom atomState, atomPid, atomProtocols, atomPing, atomName, atomUtf8;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
  struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
  nanosleep(&t, NULL);
}

/* Windows come and go while the tree is walked: errors about vanished ones are expected. */
static int IgnoreErrors(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

static long WindowPid(Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, atomPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != NULL && count == 1 && format == 32)
    pid = (long)*(unsigned long *)data;
  if (data != NULL) XFree(data);
  return pid;
}

static int TitleHolds(Window w, const char *part) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int holds = 0;
  if (part[0] == '\0') return 1;
  if (XGetWindowProperty(dpy, w, atomName, 0, 1024, False, atomUtf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != NULL)
    holds = strstr((const char *)data, part) != NULL;
  if (data != NULL) XFree(data);
  return holds;
}

/* A window the window manager manages: not a menu or a tooltip. */
static int Managed(Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int managed = XGetWindowProperty(dpy, w, atomState, 0, 1, False, atomState, &type, &format, &count, &after,
                                   &data) == Success &&
                data != NULL && count == 1;
  if (data != NULL) XFree(data);
  return managed;
}

static int Viewable(Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

/* The first viewable window below w of process pid whose title holds part, other than except;
 * or 0. */
static Window Find(Window w, long pid, const char *part, Window except) {
  Window root, parent, *children = NULL, found = 0;
  unsigned int n = 0;
  if (w != except && WindowPid(w) == pid && Viewable(w) && Managed(w) && TitleHolds(w, part)) return w;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && found == 0; ++i) found = Find(children[i], pid, part, except);
  if (children != NULL) XFree(children);
  return found;
}

static Window WaitFor(long pid, const char *part, double timeoutMs, Window except) {
  const double end = NowMs() + timeoutMs;
  while (NowMs() < end) {
    Window w = Find(DefaultRootWindow(dpy), pid, part, except);
    if (w != 0) return w;
    SleepMs(2);
  }
  return 0;
}

/* User plus system CPU time of the whole process (all its threads), in milliseconds. */
static double CpuMs(long pid) {
  char path[64], buf[4096];
  snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE *f = fopen(path, "r");
  if (f == NULL) return -1;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = '\0';
  const char *p = strrchr(buf, ')');
  unsigned long utime = 0, stime = 0;
  if (p == NULL || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
    return -1;
  return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static int Launch(char **argv) {
  const double start = NowMs();
  pid_t pid = fork();
  if (pid < 0) return perror("fork"), 2;
  if (pid == 0) {
    close(ConnectionNumber(dpy));
    dup2(2, 1); /* the caller reads this program's stdout to its end: keep the child off it */
    execvp(argv[0], argv);
    perror(argv[0]);
    _exit(127);
  }
  Window w = WaitFor(pid, "", 30000, 0);
  if (w == 0) return fprintf(stderr, "no window of %s appeared\n", argv[0]), 1;
  printf("%ld %.1f %lu %.0f\n", (long)pid, NowMs() - start, (unsigned long)w, CpuMs(pid));
  return 0;
}

/* CPU time of the process's main thread (the one that runs the event loop), in milliseconds,
 * to the nanosecond: a wait for a ping's answer minus what the thread got of the CPU is time
 * it spent waiting for a CPU that other programs held. */
static double MainThreadCpuMs(long pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/task/%ld/schedstat", pid, pid);
  FILE *f = fopen(path, "r");
  if (f == NULL) return -1;
  unsigned long long ns = 0;
  const int read = fscanf(f, "%llu", &ns);
  fclose(f);
  return read == 1 ? ns / 1e6 : -1;
}

static void SendPing(Window w, long serial) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = atomProtocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)atomPing;
  e.xclient.data.l[1] = serial;
  e.xclient.data.l[2] = (long)w;
  XSendEvent(dpy, w, False, NoEventMask, &e);
  XFlush(dpy);
}

/* Waits up to ms for the answer to ping serial; 1 when it came. */
static int WaitPong(long serial, double ms) {
  const double end = NowMs() + ms;
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == ClientMessage && e.xclient.message_type == atomProtocols &&
          (Atom)e.xclient.data.l[0] == atomPing && e.xclient.data.l[1] == serial)
        return 1;
    }
    const double left = end - NowMs();
    if (left <= 0) return 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    struct timeval tv = {0, (long)(left * 1000)};
    select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tv);
  }
}

/* 1 when the input focus is on w or a window inside it. */
static int HasFocus(Window w) {
  Window focus, root, parent, *children;
  unsigned int count;
  int revert;
  XGetInputFocus(dpy, &focus, &revert);
  while (focus != None && focus != PointerRoot) {
    if (focus == w) return 1;
    if (!XQueryTree(dpy, focus, &root, &parent, &children, &count)) return 0;
    if (children != NULL) XFree(children);
    focus = parent;
  }
  return 0;
}

static int Watch(long pid, Window window, Window dialog, double idleMs) {
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  const KeyCode enter = XKeysymToKeycode(dpy, XK_Return);
  const double cpuStart = CpuMs(pid);
  XTestFakeKeyEvent(dpy, enter, True, CurrentTime);
  XTestFakeKeyEvent(dpy, enter, False, CurrentTime);
  XFlush(dpy);
  double start = NowMs();
  double openEnd = -1, stall = 0, stallCpu = 0, longestCpu = 0, dialogGone = -1;
  double windowStart = start, windowCpu = cpuStart;
  for (long serial = 1;; ++serial) {
    const double sent = NowMs(), sentCpu = MainThreadCpuMs(pid);
    const int afterDialog = dialogGone >= 0;
    SendPing(window, serial);
    while (!WaitPong(serial, 10)) {
      if (CpuMs(pid) < 0) return fprintf(stderr, "process %ld ended\n", pid), 1;
      if (dialogGone < 0 && !Viewable(dialog)) dialogGone = NowMs();
    }
    const double now = NowMs(), cpu = MainThreadCpuMs(pid) - sentCpu;
    if (dialogGone < 0 && !Viewable(dialog)) dialogGone = now;
    /* The file chooser drops a Return that comes while it still completes the typed name: the
     * key goes again while the dialog stays up with the input focus, and the open is timed
     * from the key it took. */
    if (dialogGone < 0 && now - start > 3000) {
      if (!HasFocus(dialog)) return fprintf(stderr, "the dialog stays without the input focus\n"), 1;
      fprintf(stderr, "Return again\n");
      XTestFakeKeyEvent(dpy, enter, True, CurrentTime);
      XTestFakeKeyEvent(dpy, enter, False, CurrentTime);
      XFlush(dpy);
      start = windowStart = NowMs();
    }
    if (openEnd < 0 && afterDialog) {
      openEnd = now;
    } else if (openEnd >= 0) {
      if (now - sent > stall) stall = now - sent, stallCpu = cpu;
      if (cpu > longestCpu) longestCpu = cpu;
    }
    if (openEnd >= 0 && now - windowStart >= idleMs) {
      const double cpu = CpuMs(pid);
      if (cpu - windowCpu <= 0.02 * (now - windowStart)) {
        printf("open %.0f ms; after it the longest stall %.1f ms (%.1f ms of it on the CPU), the most CPU in"
               " one stall %.1f ms; busy %.0f ms, CPU %.0f ms\n",
               openEnd - start, stall, stallCpu, longestCpu, windowStart - start, windowCpu - cpuStart);
        return 0;
      }
      windowStart = now;
      windowCpu = cpu;
    }
    if (now - start > 600000) return fprintf(stderr, "not idle after 10 minutes\n"), 1;
    SleepMs(2);
  }
}

static int WaitIdle(long pid, double idleMs) {
  const double start = NowMs();
  for (;;) {
    const double from = NowMs(), cpu = CpuMs(pid);
    if (cpu < 0) return fprintf(stderr, "process %ld ended\n", pid), 1;
    SleepMs(idleMs);
    if (CpuMs(pid) - cpu <= 0.02 * (NowMs() - from)) return 0;
    if (NowMs() - start > 600000) return fprintf(stderr, "not idle after 10 minutes\n"), 1;
  }
}

int main(int argc, char **argv) {
  dpy = XOpenDisplay(NULL);
  if (dpy == NULL) return fprintf(stderr, "cannot open the display\n"), 2;
  XSetErrorHandler(IgnoreErrors);
  atomState = XInternAtom(dpy, "WM_STATE", False);
  atomPid = XInternAtom(dpy, "_NET_WM_PID", False);
  atomProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  atomPing = XInternAtom(dpy, "_NET_WM_PING", False);
  atomName = XInternAtom(dpy, "_NET_WM_NAME", False);
  atomUtf8 = XInternAtom(dpy, "UTF8_STRING", False);
  if (argc >= 3 && strcmp(argv[1], "launch") == 0) return Launch(argv + 2);
  if (argc >= 4 && strcmp(argv[1], "window") == 0) {
    Window w = WaitFor(atol(argv[2]), argv[3], argc > 4 ? atof(argv[4]) * 1000 : 30000,
                       argc > 5 ? strtoul(argv[5], NULL, 0) : 0);
    if (w == 0) return fprintf(stderr, "no window \"%s\" of %s\n", argv[3], argv[2]), 1;
    printf("%lu\n", (unsigned long)w);
    return 0;
  }
  if (argc >= 3 && strcmp(argv[1], "idle") == 0) return WaitIdle(atol(argv[2]), argc > 3 ? atof(argv[3]) : 1000);
  if (argc >= 5 && strcmp(argv[1], "watch") == 0)
    return Watch(atol(argv[2]), strtoul(argv[3], NULL, 0), strtoul(argv[4], NULL, 0),
                 argc > 5 ? atof(argv[5]) : 1000);
  fprintf(stderr, "usage: xwait launch PROGRAM [ARGS...] | window PID TITLE-PART [SECONDS [EXCEPT]] |"
                  " idle PID [IDLE-MS] | watch PID WINDOW DIALOG [IDLE-MS]\n");
  return 2;
}
