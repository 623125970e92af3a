/* Test plug-ins that probe the host's defences, one per build; the macro picks the probe.
 *   UNASKED_REPLY  returns "call <n>" (n counts the calls); at its first call it leaves a child
 *                  behind that, a moment after the call, writes a whole call reply frame
 *                  (fragment "unasked") to the host's channel, descriptor 3 (POSIX)
 *   UNASKED_QUERY  at its name query leaves a child behind that, 100 ms later, writes a whole
 *                  query reply frame (name and description "Forged") to descriptor 3 (POSIX)
 *   SLOW_NAME      takes 300 ms to write its name
 *   IGNORE_TERM    ignores SIGTERM, then never returns (POSIX)
 *   LIST_FDS       returns the numbers of its open descriptors above 3, space-separated (Linux)
 * PLUGIN_NAME is the name reported. */
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#if defined(LIST_FDS)
#include <dirent.h>
#include <stdlib.h>
#endif

#include "plugins/QuorvelPlugIn.h"

#if defined(UNASKED_QUERY)
static void WriteForgedQueryReply(void) {
  static const unsigned char frame[] = {3, 23, 0, 0, 0, 0, 7, 0, 0, 0, 'F', 'o', 'r', 'g', 'e', 'd', 0,
                                        7, 0, 0, 0, 'F', 'o', 'r', 'g', 'e', 'd', 0};
  if (write(3, frame, sizeof frame) != (ssize_t)sizeof frame) _exit(1);
}
#endif

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
#if defined(UNASKED_QUERY)
  if (fork() == 0) {
    usleep(100 * 1000);
    WriteForgedQueryReply();
    _exit(0);
  }
#elif defined(SLOW_NAME)
  usleep(300 * 1000);
#endif
  strcpy(Name, PLUGIN_NAME);
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Review probe " PLUGIN_NAME);
}

#if defined(UNASKED_REPLY)
static void PutSize(unsigned char* at, unsigned size) {
  at[0] = (unsigned char)size;
  at[1] = (unsigned char)(size >> 8);
  at[2] = (unsigned char)(size >> 16);
  at[3] = (unsigned char)(size >> 24);
}

/* A CallReply frame: status Applied, then four byte strings each ending in its NUL. */
static void WriteUnaskedReply(void) {
  static const char fragment[] = "unasked";
  unsigned char frame[64];
  size_t at = 5;
  frame[at++] = 1;
  PutSize(frame + at, sizeof fragment);
  at += 4;
  memcpy(frame + at, fragment, sizeof fragment);
  at += sizeof fragment;
  for (int i = 0; i < 3; ++i) {
    PutSize(frame + at, 1);
    at += 4;
    frame[at++] = 0;
  }
  frame[0] = 7;
  PutSize(frame + 1, (unsigned)(at - 5));
  if (write(3, frame, at) != (ssize_t)at) _exit(1);
}
#endif

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  (void)Selection;
  Fragment[0] = BodyTail[0] = BodyAttributes[0] = HeadTail[0] = '\0';
#if defined(UNASKED_REPLY)
  static int calls = 0;
  if (++calls == 1 && fork() == 0) {
    usleep(300 * 1000);
    WriteUnaskedReply();
    for (;;) pause();
  }
  snprintf(Fragment, QUORVEL_HTML_SIZE, "call %d", calls);
#elif defined(IGNORE_TERM)
  signal(SIGTERM, SIG_IGN);
  for (;;) *(volatile char*)Fragment = 'L';
#elif defined(LIST_FDS)
  DIR* dir = opendir("/proc/self/fd");
  size_t used = 0;
  struct dirent* entry;
  while (dir != NULL && (entry = readdir(dir)) != NULL) {
    const int fd = atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd <= 3 || fd == dirfd(dir)) continue;
    char target[256] = "";
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n > 0) target[n] = '\0';
    used += (size_t)snprintf(Fragment + used, QUORVEL_HTML_SIZE - used, "%d=%s ", fd, target);
    if (used >= QUORVEL_HTML_SIZE - 300) break;
  }
  if (dir != NULL) closedir(dir);
#endif
  return QUORVEL_TRUE;
}
