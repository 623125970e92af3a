/* Test plug-ins that attack their host, one per build: the macro given when the file is built
 * picks what GetPlugInHTML (or the library's initialisation) does.
 *   NULL_DEREFERENCE   writes through a null pointer
 *   ABORT              calls abort()
 *   EXIT_IN_CALL       calls exit(3)
 *   EXIT_AT_LOAD       exits in the library's initialisation while QUORVEL_TEST_EXIT_AT_LOAD is
 *                      set in the environment; otherwise a well-behaved plug-in
 *   HANG_AT_LOAD       never finishes its initialisation while QUORVEL_TEST_HANG_AT_LOAD is set
 *   CRASH_IN_NAME      writes through a null pointer in GetPlugInName
 *   STACK_OVERFLOW     recurses without end
 *   ENDLESS_LOOP       never returns
 *   WILD_WRITE         writes 1 MB past the end of Fragment
 *   CLOSE_ALL_FILES    closes every file descriptor, then returns a result (POSIX)
 *   FORK_CHILD         starts a child process that keeps running and returns its process
 *                      number as Fragment (POSIX)
 *   FORK_THEN_CRASH    as FORK_CHILD in its first call; every later call writes through a null
 *                      pointer (POSIX)
 *   DETACHED_CHILD     as FORK_CHILD, but the child leaves for a session of its own (setsid)
 *   DETACHED_THEN_HANG starts such a child, writes its process number to the file
 *                      $QUORVEL_PROBE_MARK, then never returns (POSIX)
 *   DETACHED_THEN_CRASH the same, then dereferences NULL (POSIX)
 *   ORPHAN_EXITS       starts a child that starts a grandchild and ends; the grandchild ends
 *                      20 ms later; returns the host's process number (POSIX)
 *   ORPHAN_DAEMON      a daemon made the classic way: a child starts a grandchild in a session of
 *                      its own and ends at once; returns the grandchild's process number (POSIX)
 *   PRINTS             prints to standard output and standard error, then returns "printed"
 * PLUGIN_NAME is the name reported. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#if defined(CLOSE_ALL_FILES) || defined(FORK_CHILD) || defined(FORK_THEN_CRASH) || defined(DETACHED_CHILD) || defined(DETACHED_THEN_HANG) || defined(DETACHED_THEN_CRASH) || \
    defined(ORPHAN_EXITS) || defined(ORPHAN_DAEMON)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "plugins/QuorvelPlugIn.h"

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
#if defined(CRASH_IN_NAME)
  *(volatile int*)0 = 1;
#endif
  strcpy(Name, PLUGIN_NAME);
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Hostile test plug-in " PLUGIN_NAME);
}

#if defined(EXIT_AT_LOAD)
__attribute__((constructor)) static void ExitAtLoad(void) {
  if (getenv("QUORVEL_TEST_EXIT_AT_LOAD") != NULL) exit(4);
}
#endif

#if defined(HANG_AT_LOAD)
__attribute__((constructor)) static void HangAtLoad(void) {
  while (getenv("QUORVEL_TEST_HANG_AT_LOAD") != NULL) {
  }
}
#endif

#if defined(STACK_OVERFLOW)
static volatile int Deeper = 1; /* always 1; keeps the compiler from seeing the recursion as endless */
static int Recurse(volatile char* previous) {
  volatile char frame[4096];
  frame[0] = previous != NULL ? previous[0] : 1;
  if (!Deeper) return frame[0];
  return Recurse(frame) + frame[1];
}
#endif

QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail) {
  (void)OwnerWindow;
  (void)Selection;
  strcpy(Fragment, PLUGIN_NAME);
  BodyTail[0] = BodyAttributes[0] = HeadTail[0] = '\0';
#if defined(NULL_DEREFERENCE)
  *(volatile int*)0 = 1;
#elif defined(ABORT)
  abort();
#elif defined(EXIT_IN_CALL)
  exit(3);
#elif defined(STACK_OVERFLOW)
  Fragment[0] = (char)Recurse(NULL);
#elif defined(ENDLESS_LOOP)
  for (;;) {
    *(volatile char*)Fragment = 'L';
  }
#elif defined(WILD_WRITE)
  memset(Fragment + QUORVEL_HTML_SIZE, 'W', 1 << 20);
#elif defined(CLOSE_ALL_FILES)
  for (int fd = 0; fd < 4096; ++fd) close(fd);
#elif defined(FORK_CHILD)
  pid_t child = fork();
  if (child == 0) {
    for (;;) pause();
  }
  snprintf(Fragment, QUORVEL_HTML_SIZE, "%ld", (long)child);
#elif defined(FORK_THEN_CRASH)
  static int calls = 0;
  if (calls++ > 0) *(volatile int*)0 = 1;
  pid_t child = fork();
  if (child == 0) {
    for (;;) pause();
  }
  snprintf(Fragment, QUORVEL_HTML_SIZE, "%ld", (long)child);
#elif defined(DETACHED_CHILD)
  pid_t child = fork();
  if (child == 0) {
    setsid(); /* a session and process group of its own, as a daemon makes */
    for (;;) pause();
  }
  snprintf(Fragment, QUORVEL_HTML_SIZE, "%ld", (long)child);
#elif defined(DETACHED_THEN_HANG) || defined(DETACHED_THEN_CRASH)
  pid_t child = fork();
  if (child == 0) {
    setsid();
    for (;;) pause();
  }
  FILE* mark = getenv("QUORVEL_PROBE_MARK") != NULL ? fopen(getenv("QUORVEL_PROBE_MARK"), "w") : NULL;
  if (mark != NULL) {
    fprintf(mark, "%ld", (long)child);
    fclose(mark);
  }
#if defined(DETACHED_THEN_HANG)
  for (volatile int forever = 1; forever;) {
  }
#else
  *(volatile int*)NULL = 1;
#endif
#elif defined(ORPHAN_EXITS)
  pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      usleep(20 * 1000);
      _exit(0);
    }
    _exit(0);
  }
  waitpid(child, NULL, 0);
  snprintf(Fragment, QUORVEL_HTML_SIZE, "%ld", (long)getpid());
#elif defined(ORPHAN_DAEMON)
  int report[2];
  long daemon = 0;
  if (pipe(report) == 0) {
    pid_t child = fork();
    if (child == 0) {
      pid_t grandchild = fork();
      if (grandchild == 0) {
        setsid();
        for (;;) pause();
      }
      long number = (long)grandchild;
      if (write(report[1], &number, sizeof number) != (ssize_t)sizeof number) _exit(1);
      _exit(0);
    }
    if (read(report[0], &daemon, sizeof daemon) != (ssize_t)sizeof daemon) daemon = 0;
    waitpid(child, NULL, 0);
    close(report[0]);
    close(report[1]);
  }
  snprintf(Fragment, QUORVEL_HTML_SIZE, "%ld", daemon);
#elif defined(PRINTS)
  /* Bytes that would look like a reply frame if they reached the editor's channel. */
  static const char frame[] = "\x07\x01\x00\x00\x00\x00";
  fwrite(frame, 1, sizeof frame, stdout);
  fprintf(stdout, "plug-in output\n");
  fflush(stdout);
  fwrite(frame, 1, sizeof frame, stderr);
  fprintf(stderr, "plug-in error output\n");
  strcpy(Fragment, "printed");
#endif
  return QUORVEL_TRUE;
}
