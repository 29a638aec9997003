// Asset files: file helpers, the texture library, model files, the sound
// library and the help text. All numbers in the files are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <cstdio>

namespace kreelor {

// ---- File helpers -------------------------------------------------------------
std::FILE* openread(const char* name);   // "rb"; none on failure, no message
std::FILE* openwrite(const char* name);  // "wb"
int32_t filesize(std::FILE* file);       // the read position is kept
int fileread(std::FILE* file, size_t bytes, void* destination);  // 0 after "Error Reading File"
int filewrite(std::FILE* file, size_t bytes, const void* source);  // 0 after "Error Writing To File"
void fileclose(std::FILE* file);

// ---- Textures -------------------------------------------------------------------
constexpr int MAXTEXTURES = 1024;
constexpr size_t TEXTURESIZE = 131072;  // 128 x 256 16-bit palette rows, then 256 x 256 texels
constexpr size_t TEXELOFFSET = 65536;
extern uint8_t* textures[MAXTEXTURES];
extern int32_t notext;
extern bool texturesremapped;

void loadtext(const char* name);
void remaptextures();
void freetextures();

// Colour rules: 5-6-5 to the display's pixel format.
uint16_t palettecolour(uint16_t c565);  // 280/256 gain; a non-black result of 0 becomes 1
uint16_t modelcolour(uint16_t c565);    // no gain, no correction

// ---- Models ---------------------------------------------------------------------
constexpr int MAXMODELS = 1024;
constexpr int MAXMODELPOINTS = 32768;
constexpr int MAXMODELPOLYS = 16384;
constexpr int MAXMODELDEFS = 65536;
constexpr int MAXTEXTPOINTS = 32768;

extern int32_t modelpos[MAXMODELS], modelpnts[MAXMODELS], modelpolypos[MAXMODELS];
extern int32_t modelpolys[MAXMODELS], modeldefs[MAXMODELS], modelflags[MAXMODELS];
extern int32_t nomodels, nomodelpoints, nomodelpolys, nodefs, notextpoints;
extern int16_t xpoint[MAXMODELPOINTS], ypoint[MAXMODELPOINTS], zpoint[MAXMODELPOINTS];
extern uint8_t mpolypnts[MAXMODELPOLYS];
extern uint16_t* mpolydef[MAXMODELPOLYS];
extern int32_t mtextdef[MAXMODELPOLYS];
extern uint8_t surface[MAXMODELPOLYS];
extern uint8_t* texture[MAXMODELPOLYS];
extern uint8_t* reflect[MAXMODELPOLYS];
extern uint16_t colours[MAXMODELPOLYS];
extern uint16_t filecolours[MAXMODELPOLYS];  // the file's 5-6-5 colour behind each entry of colours
extern uint16_t modelpoints[MAXMODELDEFS];
extern int16_t textxoffset[MAXTEXTPOINTS], textyoffset[MAXTEXTPOINTS];
// The renderer's normals for a freshly loaded model, once that unit exists.
extern void (*computenormals)(int model);

void loadmodel(const char* name);
void clearmodels();
// Converts every model colour again for the display's pixel format (after a mode change).
void remapmodels();

// ---- Sounds -----------------------------------------------------------------------
extern uint8_t* sounds;
extern int32_t soundsize;
int loadsounds(const char* name);
void freesounds();
// Looks up entry n of the sound library. Every pointer given is a wanted result
// (cleared first); type is always reported when given. 1 when every wanted
// result was found, 0 otherwise (with the format errors through errormessage).
int getwave(int n, int32_t* type, const uint8_t** format, const uint8_t** data, uint32_t* size);

// ---- Help text ---------------------------------------------------------------------
char* loadhelp(const char* name);  // the text followed by a zero byte, or none
void freehelp(char* block);

// ---- Settings and high score ---------------------------------------------------------
// "kreel.cfg": musicvolume, effectsvolume, controltype; "hiscore.dat": highscore;
// little-endian signed 32-bit fields. A settings file that is not exactly 12
// bytes, or holds a level outside 128..256 or an unknown controller, gives the
// defaults (both levels 256, the keyboard); loadsettings then says so in a box
// and writes them over it. A short high score file leaves the score unchanged.
extern int32_t highscore;

void loadsettings();  // "Error Reading Settings" when the file cannot be opened
// The two writers replace their file whole. One that cannot be written shows "Error
// Saving Settings" / "Error Saving High Score" with the file and the reason, keeps
// the old file and lets the game go on.
void savesettings();
void loadhiscore();   // "Error Reading High Score"
// With the folder locked, the file is read again and a better score saved there by
// another copy of the game is kept (highscore takes it) before the write.
void savehiscore();
// The readers behind them, on a file image in memory.
// False (and the defaults set) when the image is not a settings record.
bool readsettings(const uint8_t* data, size_t size);
void readhiscore(const uint8_t* data, size_t size);

// ---- The port's own files, beside kreel.cfg ----------------------------------------------
// "kreelor.ini": the port's settings as text lines "name=value" (today
// "fullscreen=0|1", kept by F10 and Alt+Enter). A missing file gives the
// defaults silently; a damaged one gives them with a notice and is replaced.
void loadportsettings();
void saveportsettings();
// False (and the defaults set) when the text is not a port settings file.
bool readportsettings(const std::string& text);

// "topten.txt": the named top ten, a first line "kreelor top ten 1", then one line
// "SCORE NAME" per entry, best first. A damaged file gives an empty table with a
// notice and is kept aside as "topten.txt.damaged"; hiscore.dat is not touched.
constexpr int TOPTEN = 10, NAMELENGTH = 12;
struct topentry_t {
  int32_t score = 0;
  char name[NAMELENGTH + 1] = {};
};
extern topentry_t topten[TOPTEN];
extern int32_t toptencount;
void loadtopten();
void savetopten();
bool readtopten(const std::string& text);  // false (and the table empty) when damaged
std::string writetopten();
// The place (0..9) a score would take, or -1 when it does not make the table
// (a score of 0 never does; an equal score goes below the ones already there).
int toptenplace(int32_t score);
int toptenadd(int32_t score, const char* name);  // the place taken, or -1

}  // namespace kreelor
