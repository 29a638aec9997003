// Where a game reads its shipped data and where it writes the player's files.
//
// A program folder that holds the data and can be written (the build folder, a
// portable copy) serves for both, as it always has. An installed game reads its
// data from <prefix>/share/<game>/ (beside the bin/ or games/ folder that holds
// the program) and writes into $XDG_DATA_HOME/<game>/ (default
// ~/.local/share/<game>/), which is created and seeded from the shipped defaults.
// Without the data in either place both stay the program folder.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct GameFolders {
  std::string program;  // the program folder the choice was made for
  std::string data;     // shipped, read-only data
  std::string user;     // the player's files: settings, scores, saves
  bool separate() const { return data != user; }
};

struct GameFolderLayout {
  std::string game;                // folder name under share/ and the user's data folder
  std::string program;             // program folder, with trailing '/'
  std::string mark;                // a shipped file whose presence shows where the data is
  std::vector<std::string> seeds;  // the player's files shipped as defaults, copied when missing
};

// Decides, creates the user folder and seeds it; the choice is remembered for
// game_folders(). When the user folder cannot be created, a program folder that
// holds the data stays the user folder, and an install's user folder is still
// returned (the game's own save errors then tell the player); `error` says why.
GameFolders choose_game_folders(const GameFolderLayout& layout, std::string* error = nullptr);

// The last choice made; all empty before any.
const GameFolders& game_folders();

// The user folder of the XDG base directory rules for `game`, with trailing '/'.
std::string user_data_folder(const std::string& game);

// `relative` in the user folder when it is there, else in the data folder when it is
// there, else the user folder's path (where a new file of that name goes).
std::string look_up(const GameFolders& folders, const std::string& relative);

// The player's file `name`: in the chosen user folder, or `name` itself before any choice.
std::string user_file(const std::string& name);

}  // namespace platform
