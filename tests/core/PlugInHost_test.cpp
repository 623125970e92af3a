// The plug-in host against the test plug-ins: the folder scan and the call of GetPlugInHTML.
#include "plugins/PlugInHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ErrorOf.h"
#include "PlugInFolder.h"
#ifndef _WIN32
#include "ProcessState.h"
#endif
#include "platform/DynamicLibrary.h"
#include "platform/HostProcess.h"
#include "platform/SystemPaths.h"
#include "plugins/HostClient.h"
#include "plugins/HtmlMerge.h"
#include "plugins/PlugInScan.h"
#include "text/CodePage.h"

#define QUORVEL_NO_PROTOTYPES
#include "plugins/QuorvelPlugIn.h"

// Shows an entry in a failure message.
void PrintTo(const TPlugInInfo& info, std::ostream* os) {
  *os << "{" << info.Name << ", " << info.Description << ", " << info.FileName << "}";
}

namespace {

std::string So(const std::string& name) { return name + LibrarySuffix(); }

// Sets an environment variable, which host processes inherit, for the life of the object.
class TEnvironment {
 public:
  explicit TEnvironment(const char* name) : FName(name) { Set(name, "1"); }
  ~TEnvironment() { Set(FName, ""); }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

 private:
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    if (*value != '\0')
      setenv(name, value, 1);
    else
      unsetenv(name);
#endif
  }
  const char* FName;
};

// ---- Scan --------------------------------------------------------------------------------

TEST(ScanPlugIns, ListsLibraryFilesInCaseInsensitiveOrderAndNothingElse) {
  TPlugInFolder folder;
  folder.Add("Echo", So("zeta"));
  folder.Add("Counter", So("Alpha"));
  std::string upper = So("COPY");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  folder.Add("Echo", upper);
  folder.Add("Counter", So("beta"));
  folder.Add("Echo", So(".hidden"));
  folder.AddFile("notes.txt", "not a plug-in");
  folder.AddFile(So("Broken"), "text, not a library");
  folder.Add("Echo", "PlugInUpdate");
  folder.Add("Echo", So("Echo") + ".bak");
  folder.AddFolder(So("Folder"));
  folder.Add("Echo", So("Folder") + "/" + So("Inner"));
  folder.AddFolder("sub");
  folder.Add("Echo", "sub/" + So("Deep"));

  const std::string echoDescription = "Echoes the selection and the window handle";
  const std::vector<TPlugInInfo> expected = {
      {"Echo", echoDescription, So(".hidden")},
      {"Counter", "Counts its invocations", So("Alpha")},
      {"Counter", "Counts its invocations", So("beta")},
      {"Echo", echoDescription, upper},
      {"Echo", echoDescription, So("zeta")},
  };
  EXPECT_EQ(ScanPlugIns(folder.Dir()), expected);
}

TEST(ScanPlugIns, MissingOrEmptyFolderGivesNothing) {
  TPlugInFolder folder;
  EXPECT_TRUE(ScanPlugIns(folder.Dir()).empty());
  EXPECT_TRUE(ScanPlugIns(folder.Dir() + "absent" + PathDelimiter()).empty());
}

struct TScanCase {
  const char* PlugIn;
  bool Listed;
  std::string Name;  // when listed
};

const TScanCase ScanCases[] = {
    {"NoName", false, ""},
    {"NoDescription", false, ""},
    {"NoHtml", true, "NoHtml"},  // GetPlugInHTML is not asked for at the scan
    {"LongName", true, std::string("<").append(253, 'N').append(">")},
    {"NoNulName", false, ""},
    {"OverrunName", false, ""},
    {"OverrunDescription", false, ""},
    {"OverrunHtml", true, "OverrunHtml"},
    {"Pieces", true, "\xb2\xe2\xca\xd4 Pieces"},
};

class ScanCaseTest : public testing::TestWithParam<TScanCase> {};

TEST_P(ScanCaseTest, ListsOnlyPlugInsThatKeepTheQueryContract) {
  const TScanCase& c = GetParam();
  TPlugInFolder folder;
  const std::string file = folder.Add(c.PlugIn);
  const std::vector<TPlugInInfo> found = ScanPlugIns(folder.Dir());
  if (!c.Listed) {
    EXPECT_TRUE(found.empty());
    return;
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Name, c.Name);
  EXPECT_EQ(found[0].FileName, file);
}

INSTANTIATE_TEST_SUITE_P(Table, ScanCaseTest, testing::ValuesIn(ScanCases),
                         [](const auto& info) { return std::string(info.param.PlugIn); });

// Libraries that attack the scan's host: each is left out, and the scan goes on with the next
// library in a new host.
TEST(ScanPlugIns, LibraryThatCrashesExitsOrHangsIsLeftOutAndTheScanGoesOn) {
  TEnvironment exitAtLoad("QUORVEL_TEST_EXIT_AT_LOAD");
  TEnvironment hangAtLoad("QUORVEL_TEST_HANG_AT_LOAD");
  TPlugInFolder folder;
  folder.Add("Counter", So("a"));
  folder.Add("ExitAtLoad", So("b"));
  folder.Add("Echo", So("c"));
  folder.Add("CrashInName", So("d"));
  folder.Add("HangAtLoad", So("e"));
  folder.Add("NullDereference", So("f"));  // crashes only when called
  std::vector<std::string> listed;
  for (const TPlugInInfo& p : ScanPlugIns(folder.Dir())) listed.push_back(p.Name + " @ " + p.FileName);
  EXPECT_EQ(listed, std::vector<std::string>({"Counter @ " + So("a"), "Echo @ " + So("c"),
                                              "NullDereference @ " + So("f")}));
}

// The scan beside the window tells each library as it asks it and each plug-in as soon as it is
// listed; ended early, it gives up the library it waits for at once, with that library's host.
TEST(PlugInScan, TellsItsNewsAsItGoesAndEndsAtOnceWhenStopped) {
  TEnvironment hangAtLoad("QUORVEL_TEST_HANG_AT_LOAD");
  TPlugInFolder folder;
  folder.Add("Counter", So("a"));
  folder.Add("HangAtLoad", So("b"));
  folder.Add("Echo", So("c"));
  std::mutex lock;
  std::condition_variable changed;
  int changes = 0;
  auto scan = std::make_unique<TPlugInScan>(folder.Dir(), [&] {
    const std::lock_guard<std::mutex> hold(lock);
    ++changes;
    changed.notify_all();
  });
  // Until the scan waits for the hanging library, gathering what it tells.
  std::vector<TPlugInInfo> found;
  TPlugInScan::TNews news;
  {
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(20), [&] {
      news = scan->TakeNews();
      found.insert(found.end(), news.Found.begin(), news.Found.end());
      return news.Asking == So("b");
    }));
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Name, "Counter");
  EXPECT_FALSE(news.Done);
  const auto stopAt = std::chrono::steady_clock::now();
  scan.reset();
  // Not when the library's time to answer has run out.
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, ScanAnswerTime);
}

TEST(PlugInScan, EndsWithEveryPlugInListedInOrder) {
  TPlugInFolder folder;
  folder.Add("Counter", So("a"));
  folder.Add("Echo", So("b"));
  std::atomic<int> changes{0};
  TPlugInScan scan(folder.Dir(), [&] { ++changes; });
  std::vector<std::string> names;
  TPlugInScan::TNews news;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    news = scan.TakeNews();
    for (const TPlugInInfo& plugIn : news.Found) names.push_back(plugIn.Name);
  } while (!news.Done && std::chrono::steady_clock::now() < giveUp);
  ASSERT_TRUE(news.Done);
  EXPECT_EQ(names, (std::vector<std::string>{"Counter", "Echo"}));
  EXPECT_FALSE(news.Error.has_value());
  EXPECT_TRUE(news.Asking.empty());
  // Asking twice, finding twice and the end.
  EXPECT_EQ(changes.load(), 5);
}

// ---- Invocation --------------------------------------------------------------------------

TWaitAnswer KeepWaiting(std::chrono::milliseconds, long) { return TWaitAnswer::Continue; }

class InvokeTest : public testing::Test {
 protected:
  TPlugInInfo Add(const std::string& plugIn) { return TPlugInInfo{plugIn, "", FFolder.Add(plugIn)}; }
  TPlugInResult Invoke(const TPlugInInfo& plugIn, std::string_view selection, std::uintptr_t window = 0,
                       const TPlugInWaiter& waiter = KeepWaiting) {
    return FHosts.Invoke(FFolder.Dir(), plugIn, window, selection, waiter);
  }
  TPlugInFolder FFolder;
  TPlugInHosts FHosts;
};

TEST_F(InvokeTest, ReturnsTheFourPiecesAsWritten) {
  const TPlugInInfo pieces = Add("Pieces");
  const std::string big(QUORVEL_HTML_SIZE - 1, 'a');
  const TPlugInResult r =
      Invoke(pieces, "\x7f <b>F</b>\r\n\x7f<p>tail</p>\r\n\x7f" + big + "\x7f\n<style>\r</style>\x7f");
  ASSERT_TRUE(r.Applied);
  EXPECT_EQ(r.Fragment, " <b>F</b>\r\n");
  EXPECT_EQ(r.BodyTail, "<p>tail</p>\r\n");
  EXPECT_EQ(r.BodyAttributes, big);
  EXPECT_EQ(r.HeadTail, "\n<style>\r</style>");

  const TPlugInResult empty = Invoke(pieces, "");
  EXPECT_TRUE(empty.Applied);
  EXPECT_EQ(empty.Fragment + empty.BodyTail + empty.BodyAttributes + empty.HeadTail, "");
}

TEST_F(InvokeTest, PassesTheTrimmedSelectionOrNullAndTheWindow) {
  const TPlugInInfo echo = Add("Echo");
  const struct {
    std::string Selected, Fragment;
  } cases[] = {
      {"abc", "[abc]"},
      {"  a b\r\n", "[a b]"},
      {"\r\n\t\x01x\x7f\x1f \x0b", "[x\x7f]"},
      {" \xa1\xa1\xb2\xe2 ", "[\xa1\xa1\xb2\xe2]"},  // bytes above 0x7F are text, never blanks
      {"", "NULL"},
      {" \t\r\n \r", "NULL"},
      {std::string("\0 \0", 3), "NULL"},
  };
  for (const auto& c : cases) {
    const TPlugInResult r = Invoke(echo, c.Selected, 4242);
    ASSERT_TRUE(r.Applied);
    EXPECT_EQ(r.Fragment, c.Fragment) << "selected: " << c.Selected;
    EXPECT_EQ(r.BodyTail, "4242");
  }
}

TEST_F(InvokeTest, ResultWithLowestByteZeroAppliesNothing) {
  for (const char* plugIn : {"False", "Result256"}) {
    const TPlugInResult r = Invoke(Add(plugIn), "x");
    EXPECT_FALSE(r.Applied) << plugIn;
    EXPECT_EQ(r.Fragment + r.BodyTail + r.BodyAttributes + r.HeadTail, "") << plugIn;
  }
}

TEST_F(InvokeTest, HostStaysSoGlobalsCountOnUntilACrashStartsAFreshOne) {
  const TPlugInInfo counter = Add("Counter");
  const TPlugInInfo other = Add("Echo");
  ScanPlugIns(FFolder.Dir());  // a host of its own: must not disturb the count
  EXPECT_EQ(Invoke(counter, "").Fragment, "1");
  EXPECT_EQ(Invoke(other, "x").Fragment, "[x]");
  EXPECT_EQ(Invoke(counter, "").Fragment, "2");
  ScanPlugIns(FFolder.Dir());
  EXPECT_EQ(Invoke(counter, "").Fragment, "3");
  EXPECT_EQ(ErrorOf<TPlugInCrashError>([&] { Invoke(counter, "crash"); }), "插件“Counter”运行时出错，文档没有改变。");
  EXPECT_EQ(Invoke(counter, "").Fragment, "1");
  EXPECT_EQ(Invoke(other, "y").Fragment, "[y]");  // another plug-in's host was not touched
}

// Each hostile plug-in costs its call and nothing else: the right message, and the next call of
// a well-behaved plug-in works.
struct THostileCase {
  const char* PlugIn;
  const char* Message;  // empty: the call returns Fragment "printed"
  const char* Environment = nullptr;
};

const THostileCase HostileCases[] = {
    {"NullDereference", "插件“NullDereference”运行时出错，文档没有改变。"},
    {"Abort", "插件“Abort”运行时出错，文档没有改变。"},
    {"ExitInCall", "插件“ExitInCall”运行时出错，文档没有改变。"},
    {"ExitAtLoad", "插件“ExitAtLoad”运行时出错，文档没有改变。", "QUORVEL_TEST_EXIT_AT_LOAD"},
    {"StackOverflow", "插件“StackOverflow”运行时出错，文档没有改变。"},
    {"WildWrite", "插件“WildWrite”运行时出错，文档没有改变。"},
#ifndef _WIN32
    {"CloseAllFiles", "插件“CloseAllFiles”运行时出错，文档没有改变。"},
#endif
    {"OverrunHtml", "插件“OverrunHtml”写出了缓冲区的边界，结果已丢弃"},
    {"NoNulPiece", "插件“NoNulPiece”返回的文本没有结束符，结果已丢弃"},
    {"Prints", ""},
};

class HostileTest : public InvokeTest, public testing::WithParamInterface<THostileCase> {};

TEST_P(HostileTest, CostsOnlyItsCall) {
  const THostileCase& c = GetParam();
  std::optional<TEnvironment> environment;
  if (c.Environment != nullptr) environment.emplace(c.Environment);
  const TPlugInInfo counter = Add("Counter");
  EXPECT_EQ(Invoke(counter, "").Fragment, "1");
  const TPlugInInfo hostile = Add(c.PlugIn);
  if (*c.Message == '\0') {
    EXPECT_EQ(Invoke(hostile, "x").Fragment, "printed");
  } else {
    EXPECT_EQ(ErrorOf<TPlugInFaultError>([&] { Invoke(hostile, "x"); }), c.Message);
  }
  EXPECT_EQ(Invoke(counter, "").Fragment, "2");
}

INSTANTIATE_TEST_SUITE_P(Table, HostileTest, testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.PlugIn); });

TEST_F(InvokeTest, WaiterIsCalledWhileTheCallRunsAndStopEndsTheHost) {
  const TPlugInInfo endless = Add("EndlessLoop");
  std::vector<std::chrono::milliseconds> ticks;
  std::vector<long> hosts;
  const auto stopAfterAWhile = [&](std::chrono::milliseconds elapsed, long host) {
    ticks.push_back(elapsed);
    hosts.push_back(host);
    // Stopped once the call has run a while and the waiter has been called more than once: on a
    // loaded machine the first call may come only after the while.
    return ticks.size() >= 2 && elapsed >= std::chrono::milliseconds(200) && host != 0 ? TWaitAnswer::Stop
                                                                                        : TWaitAnswer::Continue;
  };
  EXPECT_EQ(ErrorOf<TPlugInStoppedError>([&] { Invoke(endless, "x", 0, stopAfterAWhile); }),
            "插件“EndlessLoop”已被停止，文档没有改变。");
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
  EXPECT_GE(ticks.back(), std::chrono::milliseconds(200));
  EXPECT_NE(hosts.back(), 0);
  // A stopped plug-in starts afresh at its next choice, and the others go on.
  EXPECT_EQ(Invoke(Add("Counter"), "").Fragment, "1");
  EXPECT_EQ(ErrorOf<TPlugInStoppedError>(
                [&] { Invoke(endless, "x", 0, [](auto, long) { return TWaitAnswer::Stop; }); }),
            "插件“EndlessLoop”已被停止，文档没有改变。");
}

// The length and FNV-1a hash of text, as the Measure plug-in reports them.
std::string Measured(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char byte : text) hash = (hash ^ byte) * 1099511628211ULL;
  char out[64];
  std::snprintf(out, sizeof out, "%zu %016llx", text.size(), static_cast<unsigned long long>(hash));
  return out;
}

TEST_F(InvokeTest, SelectionOfAnySizePassesWhole) {
  const TPlugInInfo measure = Add("Measure");
  // Every byte but NUL, in an order that repeats only every 251 bytes, so that a cut, a lost
  // block or a block sent twice changes the hash; no blanks at the ends, which are trimmed.
  for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65537}, std::size_t{3 * 1024 * 1024 + 7}}) {
    std::string selection(size, 'x');
    for (std::size_t i = 1; i + 1 < size; ++i) selection[i] = static_cast<char>(1 + (i * 7) % 251);
    EXPECT_EQ(Invoke(measure, selection).Fragment, Measured(selection)) << size << " bytes";
  }
}

// A request far larger than the channel holds, to a host that reads nothing (its plug-in is in
// an endless loop): the caller's ticks must go on, so the window paints and the user can stop.
TEST_F(InvokeTest, ALargeRequestToAHostThatDoesNotReadKeepsTheTicksComing) {
  struct TGiveUp {};
  using namespace std::chrono_literals;
  std::string path = FFolder.Dir();
  path.append(Add("EndlessLoop").FileName);
  THostClient host(HostProgramFor(PathFromUtf8(path)));
  host.Greet([] {});
  ASSERT_TRUE(host.Load(path, [] {}).HasHtml);
  const auto giveUpAfter = [](std::chrono::milliseconds time) {
    return [time, start = std::chrono::steady_clock::now()] {
      if (std::chrono::steady_clock::now() - start > time) throw TGiveUp();
    };
  };
  EXPECT_THROW(host.Call(0, std::string("x"), giveUpAfter(100ms)), TGiveUp);
  // Should the write block, the ticks stop for good: the host is ended after a while, so that
  // the test fails instead of hanging.
  std::promise<void> done;
  std::thread watchdog([&host, finished = done.get_future()] {
    if (finished.wait_for(20s) == std::future_status::timeout) host.Kill();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(host.Call(0, std::string(16 * 1024 * 1024, 'b'), giveUpAfter(300ms)), TGiveUp);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  done.set_value();
  watchdog.join();
}

TEST_F(InvokeTest, UnloadableLibraryOrMissingGetPlugInHtmlGivesTheLoadError) {
  FFolder.AddFile(So("Broken"), "text, not a library");
  const TPlugInInfo unloadable[] = {
      Add("NoHtml"),
      {"Broken", "", So("Broken")},
      {"Gone", "", So("Gone")},
  };
  for (const TPlugInInfo& plugIn : unloadable)
    EXPECT_EQ(ErrorOf<TPlugInLoadError>([&] { Invoke(plugIn, "x"); }), "插件加载错误!") << plugIn.FileName;
}

#ifndef _WIN32
// A listed library whose file is something else by the time the user chooses it (a FIFO, a
// folder, a link that goes round in a circle) gives the load error at once: nothing waits on
// the FIFO for a writer that never comes.
TEST_F(InvokeTest, ALibraryReplacedByAFifoAFolderOrALinkLoopGivesTheLoadErrorAtOnce) {
  const std::string dir = FFolder.Dir();
  const struct {
    const char* Name;
    std::function<void(const std::string&)> Make;
  } cases[] = {
      {"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"Loop", [](const std::string& path) { std::filesystem::create_symlink(path, path); }},
  };
  for (const auto& c : cases) {
    const TPlugInInfo plugIn{c.Name, "", std::string(c.Name) + LibrarySuffix()};
    c.Make(dir + plugIn.FileName);
    // A host left waiting is stopped, so that the test ends.
    const auto stopLate = [](std::chrono::milliseconds elapsed, long) {
      return elapsed > std::chrono::seconds(5) ? TWaitAnswer::Stop : TWaitAnswer::Continue;
    };
    auto call = std::async(std::launch::async,
                           [&] { return ErrorOf<TPlugInLoadError>([&] { Invoke(plugIn, "x", 0, stopLate); }); });
    if (call.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Lets an editor stuck opening the FIFO go on, so the test ends.
      const int writer = open((dir + plugIn.FileName).c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      ADD_FAILURE() << c.Name << ": still waiting after 10 s";
      call.wait();
      continue;
    }
    EXPECT_EQ(call.get(), "插件加载错误!") << c.Name;
  }
}
#endif

TEST_F(InvokeTest, ContractBreachDiscardsTheResultWithAMessageNamingThePlugIn) {
  const TPlugInInfo overrun = Add("OverrunHtml");
  const TPlugInInfo noNul = Add("NoNulPiece");
  EXPECT_EQ(ErrorOf<TPlugInFaultError>([&] { Invoke(overrun, "x"); }),
            "插件“OverrunHtml”写出了缓冲区的边界，结果已丢弃");
  EXPECT_EQ(ErrorOf<TPlugInFaultError>([&] { Invoke(noNul, "x"); }),
            "插件“NoNulPiece”返回的文本没有结束符，结果已丢弃");
}

TEST(PlugInFaultError, NameInDocumentCodePageIsShownInUtf8) {
  if (DocumentCodePageName() != "GB18030" && DocumentCodePageName() != "CP936")
    GTEST_SKIP() << "Chinese text needs a Chinese code page; this system uses " << DocumentCodePageName();
  EXPECT_EQ(TPlugInFaultError(PlugInOverrunText, "\xb2\xe2\xca\xd4").what(),
            std::string("插件“测试”写出了缓冲区的边界，结果已丢弃"));
}

// One plug-in application from the selection to the merged page, as the main window does it.
TEST_F(InvokeTest, PiecesFromAPlugInMergeIntoThePage) {
  const TPlugInResult r =
      Invoke(Add("Pieces"), "\x7f<b>x</b>\x7f<hr>\r\n\x7fid=\"p\"\x7f<style></style>\r\n\x7f");
  ASSERT_TRUE(r.Applied);
  const std::string page = "<html><head>\r\n</head>\r\n<body>" + r.Fragment + "\r\n</body></html>\r\n";
  EXPECT_EQ(
      MergePieces(page, r.BodyTail, r.BodyAttributes, r.HeadTail),
      "<html><head>\r\n<style></style>\r\n</head>\r\n<body id=\"p\"><b>x</b>\r\n<hr>\r\n</body></html>\r\n");
}

}  // namespace

#if defined(__linux__)
// ---- The host for a library's kind (Linux) -----------------------------------------------

namespace {

// The first bytes of an ELF file: class (1: 32-bit, 2: 64-bit), little-endian, machine.
std::string ElfHeader(unsigned char elfClass, std::uint16_t machine) {
  std::string header("\x7F" "ELF", 4);
  header += {static_cast<char>(elfClass), 1, 1};
  header.resize(18, '\0');
  header += {static_cast<char>(machine & 0xFF), static_cast<char>(machine >> 8)};
  return header + std::string(44, '\0');
}

std::string HeadOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(64, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

TEST(HostProgramFor, ChoosesTheHostByTheLibrarysClassAndMachine) {
  const std::filesystem::path beside = GetExecutablePath().parent_path();
  const std::filesystem::path i686 = beside / "quorvel-plugin-host-i686";
  const struct {
    const char* Name;
    std::string Head;
    std::filesystem::path Host;
  } cases[] = {
      {"of the editor's own kind", HeadOf(GetExecutablePath()), beside / "quorvel-plugin-host"},
      {"32-bit x86", ElfHeader(1, 3), std::filesystem::exists(i686) ? i686 : std::filesystem::path()},
      {"32-bit ARM", ElfHeader(1, 40), {}},
      {"64-bit ARM", ElfHeader(2, 183), {}},
      {"no ELF file", "not a library at all", beside / "quorvel-plugin-host"},
      {"cut short", "\x7F" "EL", beside / "quorvel-plugin-host"},
  };
  TPlugInFolder folder;
  for (const auto& c : cases) {
    folder.AddFile("library.so", c.Head);
    EXPECT_EQ(HostProgramFor(folder.Dir() + "library.so"), c.Host) << c.Name;
  }
}

// The run through the 32-bit host names the ELF class its plug-ins must have: without it, a run
// handed the wrong folder would test the 64-bit host again.
TEST(BuiltPlugIns, AreOfTheClassThisRunAsksFor) {
  const char* asked = std::getenv("QUORVEL_TEST_PLUGIN_CLASS");
  const std::string own = HeadOf(GetExecutablePath()).substr(4, 1);
  const char expected = asked != nullptr && std::string(asked) == "32" ? 1 : asked != nullptr ? 2 : own.at(0);
  for (const std::string& library : {TestPlugInDir() + "Echo.so", SamplePlugInDir() + "Bold.so"}) {
    const std::string head = HeadOf(library);
    ASSERT_GE(head.size(), 5U) << library;
    EXPECT_EQ(head[4], expected) << library;
  }
}

}  // namespace
#endif  // __linux__

#ifndef _WIN32
// ---- Processes (POSIX) -------------------------------------------------------------------

namespace {


TEST(PlugInHostProcesses, HostAndWhatItStartedEndWithTheEditorsHosts) {
  TPlugInFolder folder;
  long child = 0, host = 0;
  {
    TPlugInHosts hosts;
    const TPlugInInfo fork{"ForkChild", "", folder.Add("ForkChild")};
    const TPlugInResult r = hosts.Invoke(folder.Dir(), fork, 0, "", KeepWaiting);
    child = std::stol(r.Fragment);
    host = ParentOf(child);
    ASSERT_TRUE(IsRunning(child));
    ASSERT_TRUE(IsRunning(host));
    ASSERT_NE(host, static_cast<long>(getpid()));
    // The child keeps running beside the host: the host must still answer.
    const TPlugInInfo counter{"Counter", "", folder.Add("Counter")};
    EXPECT_FALSE(hosts.Invoke(folder.Dir(), fork, 0, "", KeepWaiting).Fragment.empty());
    EXPECT_EQ(hosts.Invoke(folder.Dir(), counter, 0, "", KeepWaiting).Fragment, "1");
  }
  EXPECT_TRUE(EndsWithin(host, std::chrono::milliseconds(2000)));
  EXPECT_TRUE(EndsWithin(child, std::chrono::milliseconds(2000)));
}

// Waits until the process has left for a session of its own; false after 2 s.
bool LeftForItsOwnSession(long pid) {
  for (int i = 0; i < 200 && getsid(static_cast<pid_t>(pid)) != pid; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return getsid(static_cast<pid_t>(pid)) == pid;
}

// A child that a plug-in detaches into a session of its own (a helper daemon) ends with its
// host, however the host ends: the editor lets it go, stops a call that hangs, the plug-in
// crashes it, or the editor is killed.
TEST(PlugInHostProcesses, DetachedChildEndsWithItsHost) {
  struct TCase {
    const char* Name;
    std::function<long(TPlugInFolder&)> Detach;  // leaves a detached child, ends its host; returns the child
  };
  const TCase cases[] = {
      {"HostsLetGo",
       [](TPlugInFolder& folder) {
         TPlugInHosts hosts;
         const long child = std::stol(
             hosts.Invoke(folder.Dir(), {"DetachedChild", "", folder.Add("DetachedChild")}, 0, "", KeepWaiting).Fragment);
         EXPECT_TRUE(LeftForItsOwnSession(child));
         return child;
       }},
      {"HangingCallStopped",
       [](TPlugInFolder& folder) {
         const std::string mark = folder.Dir() + "child";
         setenv("QUORVEL_PROBE_MARK", mark.c_str(), 1);
         TPlugInHosts hosts;
         long child = 0;
         EXPECT_THROW(hosts.Invoke(folder.Dir(), {"DetachedThenHang", "", folder.Add("DetachedThenHang")}, 0, "",
                                   [&](auto, long) {
                                     std::ifstream written(mark);
                                     if (child == 0 && written >> child && !LeftForItsOwnSession(child)) child = -1;
                                     return child != 0 ? TWaitAnswer::Stop : TWaitAnswer::Continue;
                                   }),
                      TPlugInStoppedError);
         unsetenv("QUORVEL_PROBE_MARK");
         return child;
       }},
      {"HostCrashed",
       [](TPlugInFolder& folder) {
         const std::string mark = folder.Dir() + "child";
         setenv("QUORVEL_PROBE_MARK", mark.c_str(), 1);
         TPlugInHosts hosts;
         EXPECT_THROW(hosts.Invoke(folder.Dir(), {"DetachedThenCrash", "", folder.Add("DetachedThenCrash")}, 0, "",
                                   KeepWaiting),
                      TPlugInCrashError);
         unsetenv("QUORVEL_PROBE_MARK");
         long child = 0;
         std::ifstream(mark) >> child;
         return child;
       }},
      {"EditorKilled",
       [](TPlugInFolder& folder) {
         folder.Add("DetachedChild");
         int report[2];
         EXPECT_EQ(pipe(report), 0);
         const pid_t editor = fork();
         if (editor == 0) {
           close(report[0]);
           TPlugInHosts hosts;
           const long child =
               std::stol(hosts.Invoke(folder.Dir(), {"DetachedChild", "", So("DetachedChild")}, 0, "", KeepWaiting).Fragment);
           if (LeftForItsOwnSession(child) && write(report[1], &child, sizeof child) == sizeof child) pause();
           _exit(1);
         }
         close(report[1]);
         long child = 0;
         if (read(report[0], &child, sizeof child) != sizeof child) child = 0;
         close(report[0]);
         kill(editor, SIGKILL);
         waitpid(editor, nullptr, 0);
         return child;
       }},
  };
  for (const TCase& c : cases) {
    TPlugInFolder folder;
    const long child = c.Detach(folder);
    ASSERT_GT(child, 0) << c.Name << ": no detached child";
    const bool ended = EndsWithin(child, std::chrono::milliseconds(3000));
    if (!ended) kill(static_cast<pid_t>(child), SIGKILL);  // nothing left behind by the test
    EXPECT_TRUE(ended) << c.Name << ": the detached child " << child << " outlived its host";
  }
}

// A plug-in whose helpers start helpers of their own and end (as system("cmd &") does) leaves
// nothing waiting in its host: their ends are the system's to collect, call after call.
TEST(PlugInHostProcesses, OrphansOfAPlugInLeaveNoZombiesInItsHost) {
  TPlugInFolder folder;
  TPlugInHosts hosts;
  const TPlugInInfo orphan{"OrphanExits", "", folder.Add("OrphanExits")};
  long host = 0;
  for (int i = 0; i < 20; ++i) host = std::stol(hosts.Invoke(folder.Dir(), orphan, 0, "", KeepWaiting).Fragment);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int zombies = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(host) + "/task", error)) {
    std::ifstream children(task.path() / "children");
    for (long c; children >> c;) zombies += IsZombie(c) ? 1 : 0;
  }
  EXPECT_EQ(zombies, 0) << "zombies left below the running host " << host;
}

// A daemon made the classic way (its parent ends at once, so it leaves the host's tree for the
// system's) should end with its host too. Known fault: it is found neither in the host's group
// nor below the host; the ctest test known_fault_orphaned_daemon_outlives_its_host runs this.
TEST(PlugInHostProcesses, DISABLED_KnownFault_OrphanedDaemonEndsWithItsHost) {
  TPlugInFolder folder;
  long daemon = 0;
  {
    TPlugInHosts hosts;
    daemon = std::stol(hosts.Invoke(folder.Dir(), {"OrphanDaemon", "", folder.Add("OrphanDaemon")}, 0, "", KeepWaiting).Fragment);
    ASSERT_GT(daemon, 0);
    ASSERT_TRUE(LeftForItsOwnSession(daemon));
  }
  const bool ended = EndsWithin(daemon, std::chrono::milliseconds(2000));
  if (!ended) kill(static_cast<pid_t>(daemon), SIGKILL);  // nothing left behind by the test
  EXPECT_TRUE(ended) << "the orphaned daemon " << daemon << " outlived its host";
}

TEST(PlugInHostProcesses, CrashOfAHostWhoseChildHoldsTheChannelIsNoticed) {
  TPlugInFolder folder;
  TPlugInHosts hosts;
  // Forks a child that keeps running, then crashes in its next call: the crash is noticed by the
  // host's end, whatever its child still holds.
  const TPlugInInfo counter{"Counter", "", folder.Add("Counter")};
  const TPlugInInfo forkThenCrash{"ForkThenCrash", "", folder.Add("ForkThenCrash")};
  const long child = std::stol(hosts.Invoke(folder.Dir(), forkThenCrash, 0, "", KeepWaiting).Fragment);
  ASSERT_TRUE(IsRunning(child));
  EXPECT_EQ(ErrorOf<TPlugInCrashError>([&] { hosts.Invoke(folder.Dir(), forkThenCrash, 0, "", KeepWaiting); }),
            "插件“ForkThenCrash”运行时出错，文档没有改变。");
  EXPECT_TRUE(EndsWithin(child, std::chrono::milliseconds(2000)));  // ended with its host
  EXPECT_EQ(hosts.Invoke(folder.Dir(), counter, 0, "", KeepWaiting).Fragment, "1");
}

// A waiter that fails leaves the call unanswered: its host must go, or its late reply would
// pass for the next call's.
TEST(PlugInHostProcesses, HostOfACallLeftByAFailingWaiterIsEnded) {
  TPlugInFolder folder;
  TPlugInHosts hosts;
  const TPlugInInfo endless{"EndlessLoop", "", folder.Add("EndlessLoop")};
  long host = 0;
  EXPECT_THROW(hosts.Invoke(folder.Dir(), endless, 0, "", [&](auto, long process) {
    host = process;
    if (process != 0) throw std::runtime_error("waiter failed");
    return TWaitAnswer::Continue;
  }), std::runtime_error);
  ASSERT_NE(host, 0);
  EXPECT_TRUE(EndsWithin(host, std::chrono::milliseconds(2000)));
}

// An editor killed in the middle of a call, or between calls, leaves no host behind, nor any
// process a plug-in started.
TEST(PlugInHostProcesses, HostAndItsChildrenEndWhenTheEditorIsKilled) {
  TPlugInFolder folder;
  folder.Add("EndlessLoop");
  folder.Add("ForkChild");
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t editor = fork();
  ASSERT_GE(editor, 0);
  if (editor == 0) {
    // The editor: starts a plug-in that leaves a child running, then one that never returns,
    // and reports the child's and the endless host's process numbers.
    close(report[0]);
    TPlugInHosts hosts;
    const long child = std::stol(hosts.Invoke(folder.Dir(), {"ForkChild", "", So("ForkChild")}, 0, "", KeepWaiting).Fragment);
    bool told = write(report[1], &child, sizeof child) != sizeof child;
    try {
      hosts.Invoke(folder.Dir(), {"EndlessLoop", "", So("EndlessLoop")}, 0, "", [&](auto, long host) {
        if (!told && host != 0) told = write(report[1], &host, sizeof host) == sizeof host;
        return TWaitAnswer::Continue;
      });
    } catch (...) {
    }
    _exit(1);
  }
  close(report[1]);
  long child = 0, endless = 0;
  const bool got = read(report[0], &child, sizeof child) == sizeof child &&
                   read(report[0], &endless, sizeof endless) == sizeof endless;
  close(report[0]);
  ASSERT_TRUE(got);
  const long idle = ParentOf(child);
  ASSERT_TRUE(IsRunning(child) && IsRunning(idle) && IsRunning(endless));
  kill(editor, SIGKILL);
  int status = 0;
  waitpid(editor, &status, 0);
  EXPECT_TRUE(EndsWithin(endless, std::chrono::milliseconds(3000)));
  EXPECT_TRUE(EndsWithin(idle, std::chrono::milliseconds(3000)));
  EXPECT_TRUE(EndsWithin(child, std::chrono::milliseconds(3000)));
}

}  // namespace
#else
// The host processes' own tests above read /proc and send POSIX signals: on Windows they show as
// skipped; the job object that ends hosts with a killed editor is not tested there.
TEST(PlugInHostProcesses, ProcessTestsArePosixOnly) {
  GTEST_SKIP() << "hosts and their children ending with the editor are tested on Linux only";
}
#endif  // _WIN32
