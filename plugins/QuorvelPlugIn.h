/* The contract between Quorvel and a plug-in library: export names, signatures, buffer sizes.
 *
 * A plug-in is a dynamic library (".dll" on Windows, ".so" elsewhere) placed in the folder
 * "PlugIns" beside the editor's executable. It exports three functions by these exact,
 * undecorated names: GetPlugInName, GetPlugInDescription and GetPlugInHTML.
 *
 * Rules every plug-in keeps:
 * - Text is a NUL-terminated byte string in the document code page: the system ANSI code
 *   page on Windows, GB18030 elsewhere. The editor converts nothing: the bytes written become
 *   part of the menu or of the page exactly as they are.
 * - Every buffer belongs to the editor, is made for one call, holds unspecified bytes on entry
 *   and is valid only until the call returns. Never keep an address you were given.
 * - Write the terminating NUL inside the buffer: at most QUORVEL_NAME_SIZE - 1 (255) bytes of
 *   text in a name or description, at most QUORVEL_HTML_SIZE - 1 (9999) bytes in an HTML piece.
 *   The editor places guard bytes behind every buffer: a plug-in that writes past the end, or
 *   leaves no NUL inside a buffer it must fill, is left out of the menu (name, description) or
 *   has its result discarded with an error message (HTML pieces).
 * - Lifecycle over one run of the editor: at start-up the library is loaded, GetPlugInName and
 *   GetPlugInDescription are each called once, and the library is released. GetPlugInHTML is
 *   not looked up then. When the user first chooses the plug-in, the library is loaded again
 *   (its initialisation runs once more) and stays loaded until the editor ends, so globals keep
 *   their values from one choice to the next within a run, but not from the start-up queries
 *   to the first choice, nor from one run to the next.
 * - All calls come from the editor's user-interface thread, one at a time.
 *
 * On 32-bit Windows the functions use __stdcall; export them undecorated (MinGW: link with
 * -Wl,--kill-at; MSVC: list them in a .def file), since the editor looks them up by the exact
 * names above.
 */
#ifndef QUORVEL_PLUGIN_H
#define QUORVEL_PLUGIN_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define QUORVEL_CALL __stdcall
#else
#define QUORVEL_CALL
#endif

#if defined(_WIN32)
#define QUORVEL_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define QUORVEL_EXPORT __attribute__((visibility("default")))
#else
#define QUORVEL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Capacity in bytes, NUL included, of the name and the description buffer. */
#define QUORVEL_NAME_SIZE 256
/* Capacity in bytes, NUL included, of each of the four HTML buffers. */
#define QUORVEL_HTML_SIZE 10000

/* The result of GetPlugInHTML: one byte, 0 for false, anything else for true. */
typedef unsigned char QUORVEL_BOOL;
#define QUORVEL_FALSE 0
#define QUORVEL_TRUE 1

/* The native handle of the editor's main window: an HWND on Windows, the X11 window id where
 * there is one, 0 otherwise. Use it as the owner of any dialog the plug-in shows. */
typedef uintptr_t QUORVEL_WINDOW;

#define QUORVEL_GET_PLUGIN_NAME "GetPlugInName"
#define QUORVEL_GET_PLUGIN_DESCRIPTION "GetPlugInDescription"
#define QUORVEL_GET_PLUGIN_HTML "GetPlugInHTML"

typedef void(QUORVEL_CALL* TGetPlugInName)(char* Name);
typedef void(QUORVEL_CALL* TGetPlugInDescription)(char* Description);
typedef QUORVEL_BOOL(QUORVEL_CALL* TGetPlugInHTML)(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                   char* Fragment, char* BodyTail, char* BodyAttributes,
                                                   char* HeadTail);

#ifndef QUORVEL_NO_PROTOTYPES

/* Writes the plug-in's display name, the caption of its menu item, into Name
 * (QUORVEL_NAME_SIZE bytes). Always write a string, an empty one at least. Called once per run,
 * at start-up. */
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInName(char* Name);

/* Writes a one-line description into Description (QUORVEL_NAME_SIZE bytes). It is the hint of
 * the menu item, shown in the status bar; of "short|long" only the text after the first "|" is
 * shown. Called once per run, at start-up, right after GetPlugInName. */
QUORVEL_EXPORT void QUORVEL_CALL GetPlugInDescription(char* Description);

/* Called each time the user chooses the plug-in.
 * OwnerWindow: the editor's main window (see QUORVEL_WINDOW).
 * Selection:   the selected text without the bytes of value 0x20 or less (blanks, tabs, line
 *              breaks, control characters) at its two ends; NULL when nothing is selected or
 *              the selection holds only such bytes. Read only.
 * Fragment, BodyTail, BodyAttributes, HeadTail: QUORVEL_HTML_SIZE bytes each.
 * Return QUORVEL_FALSE to change nothing; the buffers are then not read.
 * Return QUORVEL_TRUE after writing a string into each of the four buffers, an empty string
 * (a NUL in the first byte) where there is nothing to add. The editor then
 *   1. replaces the whole selection (blanks at its ends included) with Fragment, or inserts
 *      Fragment at the caret when nothing is selected;
 *   2. inserts BodyTail in front of every "</body>", or appends it on a new line at the end of
 *      the page when there is none;
 *   3. turns every "<body" into "<body " followed by BodyAttributes (attribute text only, no
 *      tag name, no closing bracket);
 *   4. inserts HeadTail in front of every "</head>", and drops it when there is none.
 * Markers are matched exactly and case-sensitively; each step sees the text the steps before it
 * produced, the inserted pieces included. CR LF, lone CR and lone LF all become line breaks.
 * Only the lowest byte of the result counts: a plug-in returning a wider integer returns 1 for
 * true, since 256, for one, counts as false. */
QUORVEL_EXPORT QUORVEL_BOOL QUORVEL_CALL GetPlugInHTML(QUORVEL_WINDOW OwnerWindow, const char* Selection,
                                                       char* Fragment, char* BodyTail, char* BodyAttributes,
                                                       char* HeadTail);

#endif /* QUORVEL_NO_PROTOTYPES */

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_PLUGIN_H */
