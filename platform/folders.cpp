// Choice of the data and user folders of a game.
#include "folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files.h"

namespace platform {
namespace {

GameFolders g_folders;

std::string with_slash(std::string p) {
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

// Creates every missing folder of `path`; new folders get `mode`.
bool make_folders(const std::string& path, mode_t mode) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = p.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(p.substr(0, slash), mode)) return false;
  return ::mkdir(p.c_str(), mode) == 0 || (errno == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

// The folder `from` names with "..", ".", and doubled separators taken out, so that
// messages and comparisons show the install's own path.
std::string tidy(const std::string& from) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= from.size()) {
    size_t next = from.find('/', pos);
    if (next == std::string::npos) next = from.size();
    const std::string part = from.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = !from.empty() && from[0] == '/' ? "/" : "";
  for (const std::string& p : parts) out += p + "/";
  return out.empty() ? std::string("./") : out;
}

}  // namespace

std::string user_data_folder(const std::string& game) {
  // Relative values are invalid by the XDG rules and are ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return {};
    base = with_slash(home) + ".local/share";
  }
  return with_slash(base) + game + "/";
}

GameFolders choose_game_folders(const GameFolderLayout& layout, std::string* error) {
  GameFolders f;
  f.program = with_slash(layout.program);
  const bool holds_data = layout.mark.empty() || file_exists(f.program + layout.mark);
  if (holds_data && ::access(f.program.c_str(), W_OK) == 0) {
    f.data = f.user = f.program;
    g_folders = f;
    return f;
  }
  if (holds_data) {
    f.data = f.program;
  } else {
    // Installed: <prefix>/bin/<program> (or games/) and <prefix>/share/<game>/.
    const std::string shared = tidy(f.program + "../share/" + layout.game);
    if (!file_exists(shared + layout.mark)) {
      // No data anywhere: everything stays beside the program, whose start then
      // reports the missing files as it always has.
      f.data = f.user = f.program;
      g_folders = f;
      return f;
    }
    f.data = shared;
  }
  f.user = user_data_folder(layout.game);
  if (f.user.empty()) {
    // No home to write into: the program folder, as before.
    if (error) *error = "no home folder: the player's files stay beside the program";
    f.user = f.program;
    g_folders = f;
    return f;
  }
  // The XDG rules ask for 0700 on base folders they create; the game's own folder too.
  if (!make_folders(f.user, 0700)) {
    if (error) *error = "cannot create \"" + f.user + "\": " + std::strerror(errno);
    // A read-only copy that holds its data: the player's files beside it are still
    // read, and its saves fail with their own messages.
    if (holds_data) f.user = f.program;
  } else {
    for (const std::string& name : layout.seeds) {
      const std::string to = f.user + name;
      if (file_exists(to) || !file_exists(f.data + name)) continue;
      const size_t slash = to.find_last_of('/');
      std::string why;
      std::vector<uint8_t> bytes;
      if (!make_folders(to.substr(0, slash), 0777) || !read_file(f.data + name, bytes) ||
          !write_file_atomic(to, bytes, &why)) {
        if (error && error->empty()) error->assign("cannot copy \"" + name + "\" into \"" + f.user + "\"" +
                                                   (why.empty() ? std::string() : ": " + why));
      }
    }
  }
  g_folders = f;
  return f;
}

const GameFolders& game_folders() { return g_folders; }

std::string look_up(const GameFolders& folders, const std::string& relative) {
  const std::string mine = folders.user + relative;
  if (!folders.separate() || file_exists(mine)) return mine;
  const std::string shipped = folders.data + relative;
  return file_exists(shipped) ? shipped : mine;
}

std::string user_file(const std::string& name) { return g_folders.user + name; }

}  // namespace platform
