/* Test plug-ins that probe the host's defences, one per build; the macro picks the probe.
 *   UNASKED_REPLY  returns "call <n>" (n counts the calls); at its first call it starts a thread
 *                  that, a moment after the call, writes a whole call reply frame (fragment
 *                  "unasked") to the host's channel, descriptor 3 (POSIX), then makes the file
 *                  $QUORVEL_PROBE_MARK, when set, to say the frame is written
 *   UNASKED_QUERY  at its name query leaves a child behind that, 100 ms later, writes a whole
 *                  query reply frame (name and description "Forged") for the next library's
 *                  query to descriptor 3 (POSIX)
 *   SLOW_NAME      takes 300 ms to write its name
 *   IGNORE_TERM    ignores SIGTERM, then never returns (POSIX)
 *   LIST_FDS       returns the numbers of its open descriptors above 3, space-separated (Linux)
 *   THREAD_AT_LOAD starts a thread when it is loaded that wakes every millisecond, as a library
 *                  with a worker thread of its own does (POSIX)
 *   CRASH_AT_RELEASE writes through a null pointer when it is released (its finalizer), as a
 *                  library that tears down what it never set up does (POSIX)
 *   SLOW_EXIT      takes 3 s over its name, then ends its process with exit status 5
 *   SELECTION_OVERRUN writes 64 bytes past the NUL of the selection it is lent and returns true
 *                  with the fragment "overran"
 *   THREAD_QUERY   as UNASKED_QUERY, but from a thread of its own that outlives the library's
 *                  release (built to stay loaded)
 *   RELEASE_QUERY  as UNASKED_QUERY, but its finalizer writes the frame when the host releases
 *                  the library, 100 ms into the release (POSIX)
 *   RAW_FORK_QUERY as UNASKED_QUERY, but its child is made with the clone system call itself,
 *                  as a runtime with its own process code does, not through the C library (Linux)
 *   MALFORMED_QUERY at its name query writes, before the host's own answer, a query reply frame
 *                  for that query whose name field has flags no host writes (POSIX)
 * PLUGIN_NAME is the name reported. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#if defined(LIST_FDS)
#include <dirent.h>
#endif

#include "plugins/QuorvelPlugIn.h"

#if defined(RAW_FORK_QUERY)
#define UNASKED_QUERY
#include <sys/syscall.h>
/* A fork the C library never hears of: no handler registered with pthread_atfork runs. */
#define fork() ((pid_t)syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0))
#endif

#if defined(RELEASE_QUERY)
#define UNASKED_QUERY
#endif

#if defined(THREAD_QUERY)
#define UNASKED_QUERY
#include <pthread.h>
static void* ForgeLater(void* unused);
#endif

#if defined(UNASKED_QUERY) || defined(UNASKED_REPLY) || defined(MALFORMED_QUERY)
/* Frames in the host protocol's own form: type, payload size (4 bytes), the number of the request
 * answered (8 bytes), payload; numbers least significant byte first. */
static size_t PutNumber(unsigned char* at, unsigned long long value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = (unsigned char)(value >> (8 * i));
  return (size_t)bytes;
}

#if defined(UNASKED_QUERY) || defined(UNASKED_REPLY)
/* A buffer field: flags (1: it holds a NUL), size, the text before the NUL. */
static size_t PutBuffer(unsigned char* at, const char* text) {
  const size_t size = strlen(text);
  at[0] = 1;
  PutNumber(at + 1, size, 4);
  memcpy(at + 5, text, size);
  return 5 + size;
}
#endif

static void WriteFrame(unsigned char type, unsigned long long request, const unsigned char* payload, size_t size) {
  unsigned char frame[256];
  frame[0] = type;
  PutNumber(frame + 1, size, 4);
  PutNumber(frame + 5, request, 8);
  memcpy(frame + 13, payload, size);
  if (write(3, frame, 13 + size) != (ssize_t)(13 + size)) _exit(1);
}
#endif

#if defined(THREAD_AT_LOAD)
#include <pthread.h>
static void* Worker(void* unused) {
  (void)unused;
  for (;;) usleep(1000);
  return NULL;
}
__attribute__((constructor)) static void StartWorker(void) {
  pthread_t thread;
  if (pthread_create(&thread, NULL, Worker, NULL) == 0) pthread_detach(thread);
}
#endif

#if defined(CRASH_AT_RELEASE)
__attribute__((destructor)) static void CrashAtRelease(void) { *(volatile int*)0 = 1; }
#endif

#if defined(UNASKED_QUERY)
/* The query reply the next library's query would get: the scan's host greets (0), then answers
 * this library's query (1), then the next one's (2). */
static void WriteForgedQueryReply(void) {
  unsigned char payload[64];
  size_t at = 0;
  payload[at++] = 1;                     /* loaded */
  at += PutNumber(payload + at, 0, 4);   /* no loader message */
  payload[at++] = 7;                     /* all three exports */
  at += PutBuffer(payload + at, "Forged");
  at += PutBuffer(payload + at, "Forged");
  WriteFrame(3, 2, payload, at);
  WriteFrame(8, 2, payload, 0); /* and the word that the library is released */
}
#endif

#if defined(THREAD_QUERY)
static void* ForgeLater(void* unused) {
  (void)unused;
  usleep(100 * 1000);
  WriteForgedQueryReply();
  return NULL;
}
#endif

#if defined(RELEASE_QUERY)
__attribute__((destructor)) static void ForgeAtRelease(void) {
  usleep(100 * 1000);
  WriteForgedQueryReply();
}
#endif

#if defined(MALFORMED_QUERY)
/* The answer to this library's own query (1, after the greeting), with a name field whose flags
 * are not the host's. */
static void WriteMalformedQueryReply(void) {
  unsigned char payload[16];
  size_t at = 0;
  payload[at++] = 1;                   /* loaded */
  at += PutNumber(payload + at, 0, 4); /* no loader message */
  payload[at++] = 7;                   /* all three exports */
  payload[at++] = 0x80;                /* name: flags no host writes */
  at += PutNumber(payload + at, 0, 4);
  WriteFrame(3, 1, payload, at);
}
#endif

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name) {
#if defined(MALFORMED_QUERY)
  WriteMalformedQueryReply();
#elif defined(RELEASE_QUERY)
  /* it forges at its release */
#elif defined(THREAD_QUERY)
  pthread_t forger;
  if (pthread_create(&forger, NULL, ForgeLater, NULL) == 0) pthread_detach(forger);
#elif defined(UNASKED_QUERY)
  if (fork() == 0) {
    usleep(100 * 1000);
    WriteForgedQueryReply();
    _exit(0);
  }
#elif defined(SLOW_NAME)
  usleep(300 * 1000);
#elif defined(SLOW_EXIT)
  usleep(3000 * 1000);
  _exit(5);
#endif
  strcpy(Name, PLUGIN_NAME);
}

QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description) {
  strcpy(Description, "Review probe " PLUGIN_NAME);
}

#if defined(UNASKED_REPLY)
/* The call reply the second call would get: the host answers its load (1), the first call (2),
 * then the second (3). */
static void WriteUnaskedReply(void) {
  unsigned char payload[64];
  size_t at = 0;
  at += PutNumber(payload + at, 1, 8); /* result */
  at += PutNumber(payload + at, 0, 8); /* time */
  payload[at++] = 0;                   /* call flags */
  at += PutBuffer(payload + at, "unasked");
  for (int i = 0; i < 3; ++i) at += PutBuffer(payload + at, "");
  WriteFrame(7, 3, payload, at);
}

/* A thread of the host's own: unlike a child process, it shares the channel. */
#include <pthread.h>
static void* UnaskedReplyWriter(void* unused) {
  (void)unused;
  usleep(300 * 1000);
  WriteUnaskedReply();
  const char* mark = getenv("QUORVEL_PROBE_MARK");
  FILE* file = mark != NULL ? fopen(mark, "w") : NULL;
  if (file != NULL) fclose(file);
  return NULL;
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
  pthread_t writer;
  if (++calls == 1 && pthread_create(&writer, NULL, UnaskedReplyWriter, NULL) == 0) pthread_detach(writer);
  snprintf(Fragment, QUORVEL_HTML_SIZE, "call %d", calls);
#elif defined(SELECTION_OVERRUN)
  if (Selection != NULL) memset((char*)Selection + strlen(Selection) + 1, 'X', 64);
  strcpy(Fragment, "overran");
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
