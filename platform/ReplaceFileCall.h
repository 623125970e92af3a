// Windows only: the call that puts a written temporary file in place of an existing file. Tests
// replace it to bring about the failures the system documents but a test cannot cause.
#pragma once

// Replaces the file replaced by the file replacement, as ReplaceFileW does with no backup name;
// nonzero on success, otherwise zero with the thread's last error set.
using TReplaceFileCall = int (*)(const wchar_t* replaced, const wchar_t* replacement);

// Makes SaveFileBytes use call (nullptr: the system's ReplaceFileW again); returns the call used
// until now.
TReplaceFileCall SetReplaceFileCall(TReplaceFileCall call);
