// The plug-in host's defences against a plug-in that writes to the channel unasked or outlives
// a killed editor.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PlugInFolder.h"
#include "ProcessState.h"
#include "platform/SystemPaths.h"
#include "plugins/PlugInHost.h"

namespace {

std::string So(const std::string& name) { return name + LibrarySuffix(); }

// Copies a probe plug-in (built apart from the other test plug-ins) into folder as fileName.
std::string AddProbe(const TPlugInFolder& folder, const std::string& probe, std::string fileName = {}) {
  if (fileName.empty()) fileName = So(probe);
  std::filesystem::copy_file(std::string(QUORVEL_TEST_PLUGIN_DIR) + "../ProbePlugIns/" + So(probe),
                             PathFromUtf8(folder.Dir() + fileName));
  return fileName;
}

TWaitAnswer KeepWaiting(std::chrono::milliseconds, long) { return TWaitAnswer::Continue; }

// Bytes a host sends between calls answer nothing: they must never pass for the next call's
// reply, nor push every later reply one call back.
TEST(HostDefences, FrameWrittenBetweenCallsNeverPassesForTheNextReply) {
  TPlugInFolder folder;
  TPlugInHosts hosts;
  const TPlugInInfo probe{"UnaskedReply", "", AddProbe(folder, "UnaskedReply")};
  const auto call = [&]() -> std::string {
    try {
      return hosts.Invoke(folder.Dir(), probe, 0, "", KeepWaiting).Fragment;
    } catch (const TPlugInCrashError&) {
      return "crash";
    }
  };
  const std::string written = folder.Dir() + "frame-written";
  setenv("QUORVEL_PROBE_MARK", written.c_str(), 1);
  ASSERT_EQ(call(), "call 1");
  unsetenv("QUORVEL_PROBE_MARK");
  // The next call only once the unasked frame is in the channel (the probe's child says so).
  for (int i = 0; i < 200 && !std::filesystem::exists(PathFromUtf8(written)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(PathFromUtf8(written))) << "the probe wrote no frame within 10 s";
  const std::string second = call();
  const std::string third = call();
  // Sound: the second call's host is lost (crash) and the third starts afresh ("call 1"), or
  // each call gets its own reply.
  EXPECT_NE(second, "unasked");
  EXPECT_TRUE(third == "call 1" || third == "call 3") << "third call got: " << third;
}

// The scan asks every library in one host: a frame one library leaves behind must not become
// the next library's answer, shifting every later name onto another file. The frame comes from a
// child the library leaves behind, or from the library's release (its finalizer), which runs
// after its answer.
TEST(HostDefences, FrameWrittenDuringTheScanNeverNamesAnotherLibrary) {
  for (const std::string probe : {"UnaskedQuery", "ReleaseQuery"}) {
    SCOPED_TRACE(probe);
    TPlugInFolder folder;
    AddProbe(folder, probe, So("a"));
    AddProbe(folder, "SlowName", So("b"));
    folder.Add("Counter", So("c"));
    std::vector<std::string> listed;
    for (const TPlugInInfo& p : ScanPlugIns(folder.Dir())) listed.push_back(p.Name + " @ " + p.FileName);
    for (const std::string& entry : listed) EXPECT_EQ(entry.find("Forged"), std::string::npos) << entry;
    // Whatever is left out, no name may sit beside another library's file.
    for (const std::string& entry : listed)
      EXPECT_TRUE(entry == probe + " @ " + So("a") || entry == "SlowName @ " + So("b") ||
                  entry == "Counter @ " + So("c"))
          << entry;
  }
}

// A frame the editor cannot read, written by a library on its host's channel, costs that library
// its entry and its host, not the scan: the libraries after it are still asked and listed.
TEST(HostDefences, MalformedFrameAtTheScanCostsOnlyItsLibrary) {
  TPlugInFolder folder;
  AddProbe(folder, "MalformedQuery", So("a"));
  folder.Add("Counter", So("c"));
  std::vector<TPlugInInfo> listed;
  ASSERT_NO_THROW(listed = ScanPlugIns(folder.Dir()));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].FileName, So("c"));
}

// A plug-in that ignores SIGTERM (as many runtimes with their own signal handling do) must not
// keep its host running once the editor has been killed.
TEST(HostDefences, HostOfAPlugInIgnoringTermEndsWhenTheEditorIsKilled) {
  TPlugInFolder folder;
  AddProbe(folder, "IgnoreTerm");
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t editor = fork();
  ASSERT_GE(editor, 0);
  if (editor == 0) {
    close(report[0]);
    TPlugInHosts hosts;
    bool told = false;
    try {
      hosts.Invoke(folder.Dir(), {"IgnoreTerm", "", So("IgnoreTerm")}, 0, "", [&](auto elapsed, long host) {
        // Reported once the plug-in has surely reached its loop.
        if (!told && host != 0 && elapsed > std::chrono::milliseconds(300))
          told = write(report[1], &host, sizeof host) == sizeof host;
        return TWaitAnswer::Continue;
      });
    } catch (...) {
    }
    _exit(1);
  }
  close(report[1]);
  long host = 0;
  const bool got = read(report[0], &host, sizeof host) == sizeof host;
  close(report[0]);
  ASSERT_TRUE(got);
  ASSERT_TRUE(IsRunning(host));
  kill(editor, SIGKILL);
  int status = 0;
  waitpid(editor, &status, 0);
  const bool ended = EndsWithin(host, std::chrono::milliseconds(3000));
  if (!ended) kill(static_cast<pid_t>(-host), SIGKILL);  // leave no orphan behind the test
  EXPECT_TRUE(ended) << "host " << host << " still runs after the editor was killed";
}

// A host that dies between calls (a plug-in's own thread crashing it, the system ending it) is
// reaped at the next choice of any plug-in, not left a zombie until its own is chosen again.
TEST(HostDefences, HostThatDiesBetweenCallsIsNotLeftAZombie) {
  TPlugInFolder folder;
  TPlugInHosts hosts;
  const TPlugInInfo fork{"ForkChild", "", folder.Add("ForkChild")};
  const long child = std::stol(hosts.Invoke(folder.Dir(), fork, 0, "", KeepWaiting).Fragment);
  const long host = ParentOf(child);
  ASSERT_EQ(ParentOf(host), static_cast<long>(getpid()));
  kill(static_cast<pid_t>(host), SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const TPlugInInfo counter{"Counter", "", folder.Add("Counter")};
  hosts.Invoke(folder.Dir(), counter, 0, "", KeepWaiting);
  EXPECT_FALSE(IsZombie(host)) << "host " << host << " is a zombie";
}

// The plug-in sees only its standard streams and the channel: no descriptor the editor holds.
TEST(HostDefences, EditorsDescriptorsDoNotReachThePlugIn) {
  TPlugInFolder folder;
  TPlugInHosts hosts;
  // A descriptor opened without close-on-exec, as libraries inside the editor open some.
  const int stray = fcntl(1, F_DUPFD, 100);
  ASSERT_GE(stray, 0);
  const TPlugInInfo probe{"ListFds", "", AddProbe(folder, "ListFds")};
  const std::string fds = hosts.Invoke(folder.Dir(), probe, 0, "", KeepWaiting).Fragment;
  close(stray);
  EXPECT_EQ(fds, "") << "descriptors open in the plug-in: " << fds;
}

// The scan asks every library in one host and releases each after its answers. A library whose
// own thread still runs when it is released must not cost the libraries asked after it their
// place in the menu.
TEST(HostDefences, ALibraryWithAThreadOfItsOwnCostsTheNextLibraryNothingAtTheScan) {
  TPlugInFolder folder;
  AddProbe(folder, "ThreadAtLoad", So("a"));
  std::vector<std::string> expected;
  for (const char* name : {"b", "c", "d", "e", "f", "g", "h", "i"}) expected.push_back(folder.Add("Echo", So(name)));
  std::vector<std::string> listed;
  for (const TPlugInInfo& p : ScanPlugIns(folder.Dir()))
    if (p.FileName != So("a")) listed.push_back(p.FileName);
  EXPECT_EQ(listed, expected);
}

// A library that takes its time and then ends the scan's shared host is asked once more in a
// host of its own. The second asking must not give it all its time again: a library costs the
// start of the editor at most ScanAnswerTime.
TEST(HostDefences, SlowLibraryThatEndsTheSharedHostCostsTheStartItsTimeOnce) {
  TPlugInFolder folder;
  folder.Add("Counter", So("a"));  // the host is shared from the second library on
  AddProbe(folder, "SlowExit", So("b"));
  const auto start = std::chrono::steady_clock::now();
  const std::vector<TPlugInInfo> listed = ScanPlugIns(folder.Dir());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(listed.size(), 1U);
  // Asked again in full it would cost 3 s more than it did the first time (6 s in all); asked
  // within what is left of its first time, it costs at most that time, like a library that hangs.
  EXPECT_LT(took, ScanAnswerTime + std::chrono::milliseconds(800))
      << "the scan took " << took.count() << " ms for a library that answers in 3000 ms";
}

// The selection is lent read-only. A write past its end is the same breach as a write past a
// piece's end, which discards the result with a message: the editor must not apply the result
// of a plug-in that has written where it had no right to.
TEST(HostDefences, WritePastTheLentSelectionDiscardsTheResultLikeAPieceOverrun) {
  TPlugInFolder folder;
  TPlugInHosts hosts;
  const TPlugInInfo probe{"SelectionOverrun", "", AddProbe(folder, "SelectionOverrun")};
  std::string outcome = "(nothing thrown)";
  try {
    const TPlugInResult result = hosts.Invoke(folder.Dir(), probe, 0, "<p>selected</p>", KeepWaiting);
    outcome = "applied " + std::to_string(result.Applied) + " fragment \"" + result.Fragment + "\"";
  } catch (const TQuorvelError& error) {
    outcome = error.what();
  }
  EXPECT_EQ(outcome, "插件“SelectionOverrun”写出了缓冲区的边界，结果已丢弃");
}

// A child made with the clone system call runs no pthread_atfork handler: it keeps the scan
// host's channel and writes an answer to the next library's question. What the host did not
// write never passes for its answer: each library is listed under its own name.
TEST(HostDefences, ChildMadeWithoutTheCLibraryNeverNamesAnotherLibrary) {
  TPlugInFolder folder;
  AddProbe(folder, "RawForkQuery", So("a"));
  AddProbe(folder, "SlowName", So("b"));
  std::vector<std::string> names;
  for (const TPlugInInfo& p : ScanPlugIns(folder.Dir())) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"RawForkQuery", "SlowName"}));
}

// A thread a library leaves running in the scan's shared host can write an answer to the next
// library's question: the writer is the host process itself, so checking the writer cannot tell.
// Known fault: the ctest test known_fault_thread_forges_a_name runs this.
TEST(HostDefences, DISABLED_KnownFault_ThreadOfALibraryNeverNamesAnotherLibrary) {
  TPlugInFolder folder;
  AddProbe(folder, "ThreadQuery", So("a"));
  AddProbe(folder, "SlowName", So("b"));
  std::vector<std::string> names;
  for (const TPlugInInfo& p : ScanPlugIns(folder.Dir())) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"ThreadQuery", "SlowName"}));
}

}  // namespace
#else
#include <gtest/gtest.h>

// These defences hold on Windows too, but their probes are POSIX programs (they write to the
// channel's descriptor, fork, signal): here they show as skipped rather than pass unseen.
TEST(HostDefences, ProbesArePosixPrograms) {
  GTEST_SKIP() << "stray frames, a write past the lent selection, the slow-exit scan and hosts ended with a killed "
                  "editor are tested on Linux only";
}
#endif  // _WIN32
