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
  bool Gui;  // only these include the toolkit's headers and one another
};

// Bottom first. Rooms of one rank are peers and include none of each other. The checker is a
// program of its own on top of the core: no room includes it.
const TRoom Rooms[] = {
    {"platform", 0, false}, {"text", 1, false}, {"common", 2, false}, {"undo", 2, false},
    {"plugins", 2, false},  {"ui", 4, true},    {"help", 5, true},    {"app", 6, true},
    {"tools/plugin-check", 7, false},
};
// Headers of the toolkit and of the windowing systems under it.
const char* const ToolkitHeaders[] = {"wx/", "gtk/", "gdk/", "glib", "X11/", "webkit"};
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

bool IsToolkitHeader(const std::string& target) {
  for (const char* prefix : ToolkitHeaders)
    if (target.starts_with(prefix)) return true;
  return false;
}

class TChecker {
 public:
  explicit TChecker(fs::path root) : FRoot(std::move(root)) {}

  void CheckFile(const std::string& relative) {
    const TRoom* room = RoomOf(relative);
    for (const TInclude& include : IncludesOf(FRoot / relative)) {
      const std::string where = relative + ":" + std::to_string(include.Line) + ": ";
      if (room != nullptr && !room->Gui && IsToolkitHeader(include.Target))
        Fail(where + "the toolkit header " + include.Target + " outside the GUI rooms");
      // The source folder is on the include path, so a file of the tree may come in brackets too.
      const std::string target = Resolve(relative, include);
      if (target.empty()) continue;  // not a file of this tree
      if (target.starts_with(std::string(DataFolder) + "/")) continue;
      const std::string from = UnitOf(relative), to = UnitOf(target);
      if (from != to) FEdges[from].insert(to);
      if (room == nullptr) continue;  // tests, benchmarks, fuzz targets and examples sit on top
      const TRoom* targetRoom = RoomOf(target);
      if (targetRoom == room) continue;
      if (targetRoom == nullptr || targetRoom->Rank >= room->Rank || (targetRoom->Gui && !room->Gui))
        Fail(where + "includes " + target + (targetRoom ? " of the room " + targetRoom->Folder : std::string()) +
             ", which the room " + room->Folder + " may not include");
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
  // The file an include names, relative to the tree's root: a quoted one from the including
  // file's folder first, then from the root, as the compiler looks. Empty when it is none of the
  // tree's (or lies outside it).
  std::string Resolve(const std::string& from, const TInclude& include) const {
    std::vector<fs::path> candidates;
    if (include.Quoted) candidates.push_back(fs::path(from).parent_path() / include.Target);
    candidates.push_back(fs::path(include.Target));
    for (const fs::path& candidate : candidates) {
      const std::string normal = candidate.lexically_normal().generic_string();
      if (!normal.starts_with("..") && fs::is_regular_file(FRoot / normal)) return normal;
    }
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
