// The program: shared options, the platform, then WinMain in the working folder.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/sound.h"
#include "kreelor/game/autoplay.h"
#include "kreelor/game/startup.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/host.h"
#include "platform/trace.h"

namespace {

// Help text for the options handled here; platform::options_usage() appends the platform's own
// options after it.
const char* usage =
    "usage: kreelor [options]\n"
    "  --fullscreen          full screen instead of a window\n"
    "  --desktop WxHxBITS    the desktop mode the display rule sees (e.g. 1024x768x32)\n"
    "  --fade                the fade intro: a desktop the rule switches to 640 x 480 x 16\n"
    "  --intro N             the intro to run: 1 shattering, 2 flying away (else one at random),\n"
    "                        none: straight to the game screens\n"
    "  --rgb555              16-bit modes in 5-5-5 instead of 5-6-5\n"
    "  --autoplay            the demo pilot plays (with the keyboard selected), starting\n"
    "                        a new game from the attract state by itself\n"
    "  --ddfail NAME         make one display call fail (window, create, cooperative, getmode,\n"
    "                        setmode, primary, back, describe, surface, timer)\n"
    "  --dsfail NAME         make one sound call fail (create, cooperative, primary, playprimary,\n"
    "                        buffer, fill, duplicate)\n";

bool parsemode(const std::string& s, int32_t out[3]) {
  int w, h, b;
  char x1, x2;
  if (std::sscanf(s.c_str(), "%d%c%d%c%d", &w, &x1, &h, &x2, &b) != 5 || x1 != 'x' || x2 != 'x') return false;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || b <= 0 || b > 32) return false;
  out[0] = w, out[1] = h, out[2] = b;
  return true;
}

// Maps an option name to its failure bit, or 0 for an unknown name; main treats 0 as an error.
uint32_t ddcallbit(const std::string& name) {
  static const struct { const char* n; uint32_t bit; } calls[] = {
      {"window", kreelor::DDC_WINDOW},   {"create", kreelor::DDC_CREATE},   {"cooperative", kreelor::DDC_COOPERATIVE},
      {"getmode", kreelor::DDC_GETMODE}, {"setmode", kreelor::DDC_SETMODE}, {"primary", kreelor::DDC_PRIMARY},
      {"back", kreelor::DDC_BACK},       {"describe", kreelor::DDC_DESCRIBE}, {"surface", kreelor::DDC_SURFACE},
      {"timer", kreelor::DDC_TIMER}};
  for (auto& c : calls)
    if (name == c.n) return c.bit;
  return 0;
}

uint32_t dscallbit(const std::string& name) {
  static const struct { const char* n; uint32_t bit; } calls[] = {
      {"create", kreelor::DSC_CREATE},       {"cooperative", kreelor::DSC_COOPERATIVE},
      {"primary", kreelor::DSC_PRIMARY},     {"playprimary", kreelor::DSC_PLAYPRIMARY},
      {"buffer", kreelor::DSC_BUFFER},       {"fill", kreelor::DSC_FILL},
      {"duplicate", kreelor::DSC_DUPLICATE}};
  for (auto& c : calls)
    if (name == c.n) return c.bit;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::Options opts;
  std::string error;
  // The platform options are taken first, and what is left over lands in opts.rest. Usage errors
  // exit with 2 and runtime failures with 1.
  if (!platform::parse_options(argc, argv, opts, error)) {
    std::fprintf(stderr, "kreelor: %s\n%s%s", error.c_str(), usage, platform::options_usage());
    return 2;
  }
  for (size_t i = 0; i < opts.rest.size(); ++i) {
    const std::string& a = opts.rest[i];
    // An option that takes a value also needs a following word. Without one, it falls through to
    // the unknown-option branch.
    const bool more = i + 1 < opts.rest.size();
    if (a == "--help" || a == "-h") {
      std::printf("%s%s", usage, platform::options_usage());
      return 0;
    } else if (a == "--fullscreen") {
      kreelor::fullscreenmode = true;
    } else if (a == "--autoplay") {
      kreelor::enginehooks.autoinput = kreelor::autopilot;
    } else if (a == "--rgb555") {
      kreelor::rgb555mode = true;
    } else if (a == "--fade") {
      // This writes the same array as --desktop, so whichever of the two comes later on the
      // command line wins.
      kreelor::desktopoverride[0] = 1280, kreelor::desktopoverride[1] = 1024, kreelor::desktopoverride[2] = 32;
    } else if (a == "--intro" && more) {
      const std::string v = opts.rest[++i];
      if (v != "1" && v != "2" && v != "none") {
        std::fprintf(stderr, "kreelor: --intro wants 1, 2 or none, not '%s'\n", v.c_str());
        return 2;
      }
      // v[0] - '0' turns "1" and "2" into 1 and 2.
      kreelor::introvariant = v == "none" ? kreelor::NOINTRO : v[0] - '0';
    } else if (a == "--desktop" && more) {
      if (!parsemode(opts.rest[++i], kreelor::desktopoverride)) {
        std::fprintf(stderr, "kreelor: --desktop wants WIDTHxHEIGHTxBITS, not '%s'\n", opts.rest[i].c_str());
        return 2;
      }
    } else if (a == "--ddfail" && more) {
      uint32_t bit = ddcallbit(opts.rest[++i]);
      if (!bit) {
        std::fprintf(stderr, "kreelor: unknown display call '%s'\n", opts.rest[i].c_str());
        return 2;
      }
      // Repeated --ddfail options add their bits together, so several calls can be made to fail.
      kreelor::ddfailmask |= bit;
    } else if (a == "--dsfail" && more) {
      uint32_t bit = dscallbit(opts.rest[++i]);
      if (!bit) {
        std::fprintf(stderr, "kreelor: unknown sound call '%s'\n", opts.rest[i].c_str());
        return 2;
      }
      kreelor::dsfailmask |= bit;
    } else {
      std::fprintf(stderr, "kreelor: unknown option '%s'\n%s%s", a.c_str(), usage, platform::options_usage());
      return 2;
    }
  }
  // Data files are looked up by bare name in the working folder: the program's own.
  // Paths given on the command line stay relative to where the program was started.
  auto absolute = [](std::string& p) {
    // Empty and absolute paths are left alone. If getcwd fails, the path stays relative.
    if (p.empty() || p[0] == '/') return;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) p = std::string(cwd) + "/" + p;
  };
  // This has to run before the chdir below; afterwards, relative paths would resolve against the
  // data folder.
  for (auto& s : opts.screenshots) absolute(s.path);
  absolute(opts.trace);
  absolute(opts.input);
  absolute(opts.audio_out);
  // The working folder is the shipped data's: the program's own, or the install's
  // share/kreelor/. The settings and high score go to the user folder when that differs.
  platform::GameFolderLayout layout;
  layout.game = "kreelor";
  layout.program = platform::program_folder();
  layout.mark = "kreel.tlb";
  layout.seeds = {"kreel.cfg", "hiscore.dat"};
  std::string folders_error;
  // A folder error is printed but is not fatal. An empty folder leaves the working folder
  // unchanged.
  const std::string folder = platform::choose_game_folders(layout, &folders_error).data;
  if (!folders_error.empty()) std::fprintf(stderr, "kreelor: %s\n", folders_error.c_str());
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "kreelor: cannot enter %s\n", folder.c_str());
    return 1;
  }
  // The platform starts only after the working folder is set. If the trace file cannot be opened,
  // the platform is shut down before exiting.
  if (!platform::init(opts, error)) {
    std::fprintf(stderr, "kreelor: %s\n", error.c_str());
    return 1;
  }
  if (!platform::trace_open(opts.trace)) {
    std::fprintf(stderr, "kreelor: cannot write the trace file %s\n", opts.trace.c_str());
    platform::shutdown();
    return 1;
  }
  // The sound, startup and task hooks are installed before WinMain runs; the autoplay input hook
  // was already set while the options were read.
  kreelor::enginehooks.initsound = kreelor::initsound;
  kreelor::enginehooks.releasesound = kreelor::releasesound;
  kreelor::enginehooks.checksounds = kreelor::checksounds;
  kreelor::enginehooks.updatesounds = kreelor::updatesounds;
  kreelor::enginehooks.startup = kreelor::startup;
  kreelor::enginehooks.registertasks = kreelor::registertasks;
  int code = kreelor::WinMain(1, 0, "", 1);
  platform::trace_close();
  platform::shutdown();
  // A fatal error recorded during the run overrides WinMain's return code with 1.
  return kreelor::fatalerror ? 1 : code;
}
