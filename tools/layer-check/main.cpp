// quorvel-layer-check: fails when an include runs up from a lower room of the source tree to a
// higher one, when a toolkit header appears below the GUI rooms, or when units include each
// other in a circle. Usage: quorvel-layer-check <source folder>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TRoom {
  std::string Folder;
  int Rank;  // a room includes itself and rooms of a lower rank only
};

// Bottom first. Rooms of one rank are peers and include none of each other.
const TRoom Rooms[] = {
    {"platform", 0}, {"text", 1},    {"common", 2}, {"undo", 2}, {"plugins", 2},
    {"tools/plugin-check", 3},       {"ui", 4},     {"help", 5}, {"app", 6},
};
// The lowest rank at which the toolkit's headers may appear.
constexpr int FirstGuiRank = 4;
// Data anyone may include (icons as bytes).
const char* const DataFolder = "resources";

const TRoom* RoomOf(const std::string& path) {
  const TRoom* found = nullptr;
  for (const TRoom& room : Rooms)
    if ((path == room.Folder || path.starts_with(room.Folder + "/")) &&
        (found == nullptr || room.Folder.size() > found->Folder.size()))
      found = &room;
  return found;
}

// A unit is a header with its sources: "text/CodePage" for CodePage.h, CodePage.cpp and the
// per-system CodePage_posix.cpp and CodePage_win.cpp.
std::string UnitOf(const std::string& path) {
  std::string unit = path.substr(0, path.rfind('.'));
  for (const char* suffix : {"_posix", "_win", "_x11"})
    if (unit.ends_with(suffix)) unit.resize(unit.size() - std::string(suffix).size());
  return unit;
}

struct TInclude {
  std::string Target;  // as written between the quotes or brackets
  bool Quoted;
  int Line;
};

std::vector<TInclude> IncludesOf(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<TInclude> found;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (std::regex_search(line, m, include)) found.push_back({m[2], m[1] == "\"", number});
  }
  return found;
}

class TChecker {
 public:
  explicit TChecker(fs::path root) : FRoot(std::move(root)) {}

  void CheckFile(const std::string& relative) {
    const TRoom* room = RoomOf(relative);
    for (const TInclude& include : IncludesOf(FRoot / relative)) {
      const std::string where = relative + ":" + std::to_string(include.Line) + ": ";
      if (include.Target.starts_with("wx/") && room != nullptr && room->Rank < FirstGuiRank)
        Fail(where + "the toolkit header " + include.Target + " below the GUI rooms");
      if (!include.Quoted) continue;
      const std::string target = ResolveQuoted(relative, include.Target);
      if (target.empty()) continue;  // not a file of this tree
      if (target.starts_with(std::string(DataFolder) + "/")) continue;
      const std::string from = UnitOf(relative), to = UnitOf(target);
      if (from != to) FEdges[from].insert(to);
      if (room == nullptr) continue;  // tests, benchmarks, fuzz targets and examples sit on top
      const TRoom* targetRoom = RoomOf(target);
      if (targetRoom == room) continue;
      if (targetRoom == nullptr || targetRoom->Rank >= room->Rank)
        Fail(where + "includes " + target + (targetRoom ? " of the room " + targetRoom->Folder : std::string()) +
             " from the lower room " + room->Folder);
    }
  }

  void CheckCircles() {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
      state[unit] = 1;
      path.push_back(unit);
      for (const std::string& next : FEdges[unit]) {
        if (state[next] == 1) {
          std::string circle;
          for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) circle += *it + " -> ";
          Fail("a circle of includes: " + circle + next);
        } else if (state[next] == 0) {
          visit(next);
        }
      }
      path.pop_back();
      state[unit] = 2;
    };
    std::vector<std::string> units;
    for (const auto& [unit, targets] : FEdges) units.push_back(unit);
    for (const std::string& unit : units)
      if (state[unit] == 0) visit(unit);
  }

  int Failures() const { return FFailures; }

 private:
  // The file a quoted include names, relative to the tree's root: from the including file's
  // folder first, then from the root, as the compiler looks. Empty when it is none of the tree's.
  std::string ResolveQuoted(const std::string& from, const std::string& target) const {
    const fs::path besides = fs::path(from).parent_path() / target;
    for (const fs::path& candidate : {besides, fs::path(target)})
      if (fs::is_regular_file(FRoot / candidate)) return candidate.lexically_normal().generic_string();
    return {};
  }

  void Fail(const std::string& message) {
    std::cout << message << "\n";
    ++FFailures;
  }

  fs::path FRoot;
  std::map<std::string, std::set<std::string>> FEdges;
  int FFailures = 0;
};

bool IsSource(const fs::path& file) {
  static const std::set<std::string> extensions = {".h", ".hpp", ".c", ".cpp", ".inc", ".rc"};
  return extensions.contains(file.extension().string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quorvel-layer-check <source folder>\n";
    return 2;
  }
  const fs::path root = argv[1];
  if (!fs::is_directory(root)) {
    std::cerr << "quorvel-layer-check: no folder " << root << "\n";
    return 2;
  }
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.starts_with(".") || name == "build" || name == "layer-check")) {
      it.disable_recursion_pending();  // build output, and this checker's own bad examples
      continue;
    }
    if (it->is_regular_file() && IsSource(it->path()))
      files.push_back(fs::relative(it->path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  TChecker checker(root);
  for (const std::string& file : files) checker.CheckFile(file);
  checker.CheckCircles();
  if (checker.Failures() > 0) {
    std::cout << checker.Failures() << " include rule(s) broken\n";
    return 1;
  }
  std::cout << files.size() << " files: every include runs down, no circle\n";
  return 0;
}
