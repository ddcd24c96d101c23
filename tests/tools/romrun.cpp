// romrun: runs a game headless through the core and reports one "key: value" per line.
//
//   romrun [options] GAME
//     --frames N       frames to run (default 600; the limit with --until-done)
//     --until-done     stop once the test-status protocol reports a final code and its text settled
//     --pal            PAL console
//     --png FILE       the last frame as a PNG snapshot
//     --trace FILE     one line per instruction: PC, A, X, Y, P, SP, CYC (CPU cycles since power-on)
//     --pc/--sp/--p H  set those registers (hex) once power-on has taken its reset
//     --sound RATE     sample rate, 0 = off (default 44100)
//     --quality Q      sound quality 0, 1 or 2
//     --wav FILE       log the sound to a WAV file
//     --device PORT:KIND  the device on PORT 1 or 2 (none, gamepad, zapper, powerpada,
//                      powerpadb, arkanoid, mouse; default gamepad) or on the expansion port fc
//                      (none, arkanoid, shadow, 4player, fkb, suborkb, hypershot, mahjong,
//                      quizking, ftrainera, ftrainerb, oekakids, barcode, toprider; default none).
//                      A game's own wishes (a VS light gun, a header preset) take precedence.
//     --input FILE     input script, one event per line, applied before frame FRAME:
//                        FRAME PAD BUTTONS       PAD 1-4, BUTTONS of A B s S U D L R (A, B, select,
//                                                start, up, down, left, right) or "-" for none
//                        FRAME pointer X Y MASK  gun aim, paddle position, mouse, tablet pen;
//                                                MASK: bit 0 trigger or button, bit 1 the second
//                        FRAME keys N,N,...|-    keyboard keys held (1-based key numbers)
//                        FRAME mat N,N,...|-     mat and button-device buttons held (1-based)
//                        FRAME barcode DIGITS    a barcode scanned (at most 13 digits are sent)
//                        FRAME coin              a coin dropped (VS UniSystem)
//                        FRAME dip N             DIP switch N (0-7) toggled
//                        FRAME panel             the DIP-switch panel shown or hidden
//                      Held states last until the next line of their kind.
//     --save-state FRAME:FILE   the state before frame FRAME (FRAME = frames run: after the last);
//                      may be given more than once
//     --load-state FILE         the state to start from instead of power-on
//     --record-movie FILE       record the run as a movie
//     --play-movie FILE         play a movie back (the pad script then counts for nothing)
//     --song N                  an NSF file's song to play (default: the file's starting song)
//     --digests FILE            the frame's MD5 after every frame, one line each
//     --net HOST:PORT           play over the network through the play server there, with
//       --net-players N         local players (default 1; the pad script's pads 1-N are ours),
//       --net-nick, --net-key, --net-password TEXT   the login's nickname, game key, password
//       --net-script FILE       lines "FRAME chat TEXT", "FRAME state FILE", "FRAME cheats FILE",
//                               "FRAME reset", "FRAME power": sent before that frame
//     Chat texts that arrive are printed as "chat: TEXT"; a lost connection as "network: lost".
//     --base DIR       the folder of the core's own files (battery saves in DIR/sav, states,
//                      cheats, palettes, snapshots); without it a temporary folder is used and
//                      removed at exit, so a run leaves nothing behind
//
// The core's messages go to the standard error output, not to a log file.
// Output keys: frames, status (hex, or none), text, screen, frame_md5, fps.
// Exit status: 0 when the game ran, 1 when it did not load, 2 for a bad command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>
#include "driver.h"
#include "drivers/common/netlink.h"
#include "git.h"
#include "input.h"
#include "message.h"
#include "movie.h"
#include "netplay.h"
#include "nsf.h"
#include "runner.h"
#include "safefile.h"
#include "savestate.h"
#include "sound.h"
#include "video.h"
#include "vsuni.h"
#include "wave.h"
#include "x6502.h"
#include "zorv.h"

// ---- Host services: no window and no sound device; errors to stderr, log messages dropped ----

static uint8 headless_palette[256][3];

FILE *ZORVD_UTF8fopen(const char *name, const char *mode) { return std::fopen(name, mode); }
void ZORVD_PrintError(const char *text) { std::fprintf(stderr, "%s\n", text); }
void ZORVD_Message(const char *text) {}
void ZORVD_SetPalette(uint8 index, uint8 r, uint8 g, uint8 b) {
  headless_palette[index][0] = r;
  headless_palette[index][1] = g;
  headless_palette[index][2] = b;
}
void ZORVD_GetPalette(uint8 index, uint8 *r, uint8 *g, uint8 *b) {
  *r = headless_palette[index][0];
  *g = headless_palette[index][1];
  *b = headless_palette[index][2];
}
void ZORVD_NetworkClose(void) {
  const bool was = netlink::IsOpen();
  netlink::Close();
  if (ZORVnetplay) ZORVI_NetplayStop();
  if (was) std::printf("network: lost\n");
}
int ZORVD_SendData(void *data, uint32 len) { return netlink::Send(data, len); }
int ZORVD_RecvData(void *data, uint32 len) { return netlink::Recv(data, len, nullptr); }
void ZORVD_NetplayText(uint8 *text) { std::printf("chat: %s\n", reinterpret_cast<char *>(text)); }

namespace {

enum EventKind { kPad, kPointer, kKeys, kMat, kBarcode, kCoin, kDip, kPanel };

struct Event {
  int frame;
  EventKind kind;
  int pad = 0;
  uint8 buttons = 0;
  int32 xyb[3] = {0, 0, 0};
  std::vector<int> held;  // keys or mat buttons, 1-based
  std::string text;       // barcode digits
  int dip = 0;
};

struct Options {
  int frames = 600;
  bool untildone = false;
  bool pal = false;
  const char *png = nullptr;
  const char *trace = nullptr;
  int pc = -1, sp = -1, p = -1;
  int sound = 44100;
  int quality = -1;
  const char *wav = nullptr;
  const char *input = nullptr;
  const char *game = nullptr;
  int port[2] = {1, 1};  // gamepads
  int fc = 0;
  std::vector<std::pair<int, std::string>> savestates;  // frame, file
  const char *loadstate = nullptr;
  const char *recordmovie = nullptr;
  const char *playmovie = nullptr;
  int song = 0;
  const char *digests = nullptr;
  const char *net = nullptr;
  int netplayers = 1;
  const char *netnick = "", *netkey = "", *netpassword = "";
  const char *netscript = nullptr;
  const char *base = nullptr;
};

// The base folder of a run with its subfolders; a temporary one goes with everything in it
// when the run ends.
class BaseFolder {
 public:
  bool Make(const char *dir) {
    if (dir) {
      path_ = dir;
    } else {
      std::error_code ec;
      std::string tmpl = (std::filesystem::temp_directory_path(ec) / "romrun-XXXXXX").string();
      if (ec || !mkdtemp(tmpl.data())) return false;
      path_ = tmpl;
      temporary_ = true;
    }
    for (const char *sub : {"sav", "zvs", "snaps", "cheats", "gameinfo"}) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(path_) / sub, ec);
      if (ec) return false;
    }
    return true;
  }
  ~BaseFolder() {
    std::error_code ec;
    if (temporary_) std::filesystem::remove_all(path_, ec);
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  bool temporary_ = false;
};

FILE *tracefp = nullptr;
int setpc = -1, setsp = -1, setp = -1;
bool registersdone = false;

// Before every instruction: the first call comes right after the reset was taken.
void CPUHook(X6502 *x) {
  if (!registersdone) {
    registersdone = true;
    if (setpc >= 0) x->PC = uint16(setpc);
    if (setsp >= 0) x->S = uint8(setsp);
    if (setp >= 0) x->P = uint8(setp);
    if (!tracefp) {
      X6502_Debug(nullptr, nullptr, nullptr);
      return;
    }
  }
  // P as a program can see it: the register keeps B and bit 5 as PLP and RTI pulled them, but
  // no instruction can read them back (pushes set bit 5, and B by the kind of push).
  uint8 p = uint8((x->P & ~0x10) | 0x20);
  std::fprintf(tracefp, "%04X  A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%llu\n", x->PC, x->A, x->X, x->Y, p,
               x->S, (unsigned long long)(timestampbase + timestamp));
}

bool ParseInt(const char *s, int base, int lo, int hi, int *out) {
  if (!s || !*s) return false;
  char *end;
  long v = std::strtol(s, &end, base);
  if (*end || v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

bool ParseButtons(const std::string &s, uint8 *out) {
  *out = 0;
  if (s == "-") return true;
  static const char letters[] = "ABsSUDLR";  // bit 0 to bit 7
  for (char c : s) {
    const char *p = std::strchr(letters, c);
    if (!p || !c) return false;
    *out |= uint8(1 << (p - letters));
  }
  return true;
}

// "N,N,..." of numbers 1-lim, or "-" for none.
bool ParseList(const std::string &s, int lim, std::vector<int> *out) {
  out->clear();
  if (s == "-") return true;
  size_t at = 0;
  while (at <= s.size()) {
    size_t comma = s.find(',', at);
    std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    int v;
    if (!ParseInt(item.c_str(), 10, 1, lim, &v)) return false;
    out->push_back(v);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return true;
}

bool ParseEvent(const std::vector<std::string> &t, Event *e) {
  if (t.size() < 2 || !ParseInt(t[0].c_str(), 10, 0, 100000000, &e->frame)) return false;
  const std::string &w = t[1];
  if (w == "pointer") {
    e->kind = kPointer;
    return t.size() == 5 && ParseInt(t[2].c_str(), 10, -1000, 1000, &e->xyb[0]) &&
           ParseInt(t[3].c_str(), 10, -1000, 1000, &e->xyb[1]) && ParseInt(t[4].c_str(), 0, 0, 255, &e->xyb[2]);
  }
  if (w == "keys" || w == "mat") {
    e->kind = w == "keys" ? kKeys : kMat;
    return t.size() == 3 && ParseList(t[2], w == "keys" ? 96 : 32, &e->held);
  }
  if (w == "barcode") {
    e->kind = kBarcode;
    if (t.size() != 3) return false;
    e->text = t[2];
    return std::all_of(e->text.begin(), e->text.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  if (w == "coin" || w == "panel") {
    e->kind = w == "coin" ? kCoin : kPanel;
    return t.size() == 2;
  }
  if (w == "dip") {
    e->kind = kDip;
    return t.size() == 3 && ParseInt(t[2].c_str(), 10, 0, 7, &e->dip);
  }
  e->kind = kPad;
  return t.size() == 3 && ParseInt(w.c_str(), 10, 1, 4, &e->pad) && ParseButtons(t[2], &e->buttons);
}

bool LoadScript(const char *fn, std::vector<Event> *events) {
  FILE *fp = std::fopen(fn, "r");
  if (!fp) {
    std::fprintf(stderr, "romrun: cannot open the input script \"%s\"\n", fn);
    return false;
  }
  char line[512];
  int lineno = 0;
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, fp)) {
    lineno++;
    std::vector<std::string> t;
    for (char *tok = std::strtok(line, " \t\r\n"); tok; tok = std::strtok(nullptr, " \t\r\n")) t.push_back(tok);
    if (t.empty() || t[0][0] == '#') continue;
    Event e;
    if (!ParseEvent(t, &e)) {
      std::fprintf(stderr, "romrun: %s:%d: expected \"FRAME PAD BUTTONS\" or a device event\n", fn, lineno);
      ok = false;
    } else {
      events->push_back(e);
    }
  }
  std::fclose(fp);
  return ok;
}

// A line of the network script: what to send before a frame.
struct NetEvent {
  int frame;
  std::string what, arg;
};

bool LoadNetScript(const char *fn, std::vector<NetEvent> *events) {
  FILE *fp = std::fopen(fn, "r");
  if (!fp) {
    std::fprintf(stderr, "romrun: cannot open the network script \"%s\"\n", fn);
    return false;
  }
  char line[1024];
  int lineno = 0;
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, fp)) {
    lineno++;
    std::string l = line;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (l.empty() || l[0] == '#') continue;
    NetEvent e;
    const size_t sp = l.find(' ');
    const size_t sp2 = sp == std::string::npos ? sp : l.find(' ', sp + 1);
    e.what = sp == std::string::npos ? "" : l.substr(sp + 1, sp2 == std::string::npos ? sp2 : sp2 - sp - 1);
    e.arg = sp2 == std::string::npos ? "" : l.substr(sp2 + 1);
    const bool needsArg = e.what == "chat" || e.what == "state" || e.what == "cheats";
    if (!ParseInt(l.substr(0, sp).c_str(), 10, 0, 100000000, &e.frame) ||
        !(needsArg || e.what == "reset" || e.what == "power") || (needsArg && e.arg.empty())) {
      std::fprintf(stderr, "romrun: %s:%d: expected \"FRAME chat|state|cheats|reset|power [ARG]\"\n",
                   fn, lineno);
      ok = false;
    } else {
      events->push_back(e);
    }
  }
  std::fclose(fp);
  return ok;
}

// Device names of the command line, by kind number.
const char *const kPortNames[] = {"none", "gamepad", "zapper", "powerpada", "powerpadb", "arkanoid", "mouse"};
const char *const kFCNames[] = {"none",     "arkanoid", "shadow",    "4player",   "fkb",
                                "suborkb",  "hypershot", "mahjong",  "quizking",  "ftrainera",
                                "ftrainerb", "oekakids", "barcode",  "toprider"};

int KindByName(const char *const *names, int n, const std::string &name) {
  for (int i = 0; i < n; i++)
    if (name == names[i]) return i;
  return -1;
}

bool ParseDevice(const char *v, Options *o) {
  const char *colon = v ? std::strchr(v, ':') : nullptr;
  if (!colon) return false;
  std::string port(v, colon), kind(colon + 1);
  if (port == "fc") {
    o->fc = KindByName(kFCNames, int(std::size(kFCNames)), kind);
    return o->fc >= 0;
  }
  int w;
  if (!ParseInt(port.c_str(), 10, 1, 2, &w)) return false;
  o->port[w - 1] = KindByName(kPortNames, int(std::size(kPortNames)), kind);
  return o->port[w - 1] >= 0;
}

// The host data every device reads; the script changes it between frames.
struct Script {
  std::vector<Event> events;
  size_t next = 0;
  std::vector<NetEvent> net;
  size_t nextnet = 0;
  FILE *digests = nullptr;
  uint32 pads = 0;                // byte n: pad n + 1
  int32 pointer[3] = {0, 0, 0};   // x, y, buttons
  uint8 keys[96] = {};            // keyboard keys, 1 = held
  uint32 mat = 0;                 // bit n: button n + 1
  uint8 barcode[15] = {};         // 1 = new, then up to 13 digits and a zero
  const std::vector<std::pair<int, std::string>> *savestates = nullptr;
  bool savefailed = false;
};

bool ParseSaveState(const char *v, std::pair<int, std::string> *out) {
  const char *colon = v ? std::strchr(v, ':') : nullptr;
  if (!colon || !colon[1]) return false;
  out->second = colon + 1;
  return ParseInt(std::string(v, colon).c_str(), 10, 0, 100000000, &out->first);
}

// States go straight to and from the files, without the slots' messages over the picture.
// The state replaces an older file of the name only once it is complete.
bool WriteState(FILE *fp, void *) { return ZORVSS_SaveFP(fp) != 0; }
bool SaveStateAs(const std::string &fn) { return ZORV_ReplaceFile(fn.c_str(), WriteState, nullptr); }

bool LoadStateFrom(const char *fn) {
  FILE *fp = std::fopen(fn, "rb");
  if (!fp) return false;
  bool ok = ZORVSS_LoadFP(fp) != 0;
  std::fclose(fp);
  return ok;
}

void SaveStatesAt(Script *s, int frame) {
  for (const auto &st : *s->savestates) {
    if (st.first != frame) continue;
    if (!SaveStateAs(st.second)) {
      std::fprintf(stderr, "romrun: cannot write the state \"%s\"\n", st.second.c_str());
      s->savefailed = true;
    }
  }
}

// Events are applied in frame order; held states last until their next line.
void ApplyEvent(Script *s, const Event &e) {
  switch (e.kind) {
    case kPad: {
      int shift = 8 * (e.pad - 1);
      s->pads = (s->pads & ~(0xFFu << shift)) | (uint32(e.buttons) << shift);
      break;
    }
    case kPointer: std::memcpy(s->pointer, e.xyb, sizeof s->pointer); break;
    case kKeys:
      std::memset(s->keys, 0, sizeof s->keys);
      for (int k : e.held) s->keys[k - 1] = 1;
      break;
    case kMat:
      s->mat = 0;
      for (int b : e.held) s->mat |= 1u << (b - 1);
      break;
    case kBarcode: {
      std::memset(s->barcode, 0, sizeof s->barcode);
      size_t n = std::min<size_t>(e.text.size(), 13);
      std::memcpy(s->barcode + 1, e.text.data(), n);
      s->barcode[0] = 1;
      break;
    }
    case kCoin: ZORVI_VSUniCoin(); break;
    case kDip: ZORVI_VSUniToggleDIP(e.dip); break;
    case kPanel: ZORVI_VSUniToggleDIPView(); break;
  }
}

void ApplyScript(int frame, void *ctx) {
  Script *s = static_cast<Script *>(ctx);
  while (s->next < s->events.size() && s->events[s->next].frame <= frame) ApplyEvent(s, s->events[s->next++]);
  while (s->nextnet < s->net.size() && s->net[s->nextnet].frame <= frame) {
    const NetEvent &e = s->net[s->nextnet++];
    if (e.what == "chat") ZORVI_NetplayText(e.arg.c_str());
    else if (e.what == "state") ZORVI_LoadState(e.arg.c_str());
    else if (e.what == "cheats") ZORVNET_SendFile(ZORVNET_CHEATS, e.arg.c_str());
    else ZORV_QSimpleCommand(e.what == "reset" ? ZORVNPCMD_RESET : ZORVNPCMD_POWER);
  }
  if (s->digests && frame > 0) std::fprintf(s->digests, "%s\n", runner::FrameMD5().c_str());
  SaveStatesAt(s, frame);
}

// The host data of each device kind, as the front end hands it over.
void *PortData(Script *s, int kind) {
  switch (kind) {
    case 1: return &s->pads;
    case 2: case 5: case 6: return s->pointer;
    case 3: case 4: return &s->mat;
    default: return nullptr;
  }
}

void *FCData(Script *s, int kind) {
  switch (kind) {
    case 1: case 2: case 11: return s->pointer;
    case 4: case 5: return s->keys;
    case 6: case 7: case 8: case 9: case 10: case 13: return &s->mat;
    case 12: return s->barcode;
    default: return nullptr;  // none, and the four-player adapter, which reads the pads
  }
}

// The user's choice, then the loaded game's wishes over it.
void AttachDevices(Script *s, const Options &o) {
  int port[2] = {o.port[0], o.port[1]}, fc = o.fc;
  if (ZORVGameInfo) {
    for (int w = 0; w < 2; w++)
      if (ZORVGameInfo->input[w] >= 0) port[w] = ZORVGameInfo->input[w];
    if (ZORVGameInfo->inputfc >= 0) fc = ZORVGameInfo->inputfc;
  }
  for (int w = 0; w < 2; w++) ZORVI_SetInput(w, port[w], PortData(s, port[w]), 0);
  ZORVI_SetInputFC(fc, FCData(s, fc), 0);
}

int Usage(const char *why) {
  std::fprintf(stderr, "romrun: %s\nusage: romrun [--frames N] [--until-done] [--pal] [--png FILE] "
                       "[--trace FILE] [--pc HEX] [--sp HEX] [--p HEX] [--sound RATE] [--quality 0|1|2] "
                       "[--wav FILE] [--device PORT:KIND] [--input FILE] [--save-state FRAME:FILE] "
                       "[--load-state FILE] [--record-movie FILE] [--play-movie FILE] [--song N] "
                       "[--digests FILE] [--net HOST:PORT [--net-players N] [--net-nick T] "
                       "[--net-key T] [--net-password T] [--net-script FILE]] [--base DIR] GAME\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    const char *v = (i + 1 < argc) ? argv[i + 1] : nullptr;
    bool takes = true;
    bool ok = true;
    if (a == "--frames")
      ok = ParseInt(v, 10, 0, 100000000, &o.frames);
    else if (a == "--png")
      o.png = v, ok = v;
    else if (a == "--trace")
      o.trace = v, ok = v;
    else if (a == "--pc")
      ok = ParseInt(v, 16, 0, 0xFFFF, &o.pc);
    else if (a == "--sp")
      ok = ParseInt(v, 16, 0, 0xFF, &o.sp);
    else if (a == "--p")
      ok = ParseInt(v, 16, 0, 0xFF, &o.p);
    else if (a == "--sound")
      ok = ParseInt(v, 10, 0, 1000000, &o.sound);
    else if (a == "--quality")
      ok = ParseInt(v, 10, 0, 2, &o.quality);
    else if (a == "--wav")
      o.wav = v, ok = v;
    else if (a == "--input")
      o.input = v, ok = v;
    else if (a == "--device")
      ok = ParseDevice(v, &o);
    else if (a == "--save-state") {
      o.savestates.emplace_back();
      ok = ParseSaveState(v, &o.savestates.back());
    } else if (a == "--load-state")
      o.loadstate = v, ok = v;
    else if (a == "--record-movie")
      o.recordmovie = v, ok = v;
    else if (a == "--play-movie")
      o.playmovie = v, ok = v;
    else if (a == "--song")
      ok = ParseInt(v, 10, 1, 255, &o.song);
    else if (a == "--digests")
      o.digests = v, ok = v;
    else if (a == "--net")
      o.net = v, ok = v && std::strrchr(v, ':');
    else if (a == "--net-players")
      ok = ParseInt(v, 10, 1, 4, &o.netplayers);
    else if (a == "--net-nick")
      o.netnick = v, ok = v;
    else if (a == "--net-key")
      o.netkey = v, ok = v;
    else if (a == "--net-password")
      o.netpassword = v, ok = v;
    else if (a == "--net-script")
      o.netscript = v, ok = v;
    else if (a == "--base")
      o.base = v, ok = v && *v;
    else {
      takes = false;
      if (a == "--until-done")
        o.untildone = true;
      else if (a == "--pal")
        o.pal = true;
      else if (a.size() > 1 && a[0] == '-')
        return Usage(("unknown option " + a).c_str());
      else if (o.game)
        return Usage("more than one game given");
      else
        o.game = argv[i];
    }
    if (!ok) return Usage(("bad or missing value for " + a).c_str());
    if (takes) i++;
  }
  if (!o.game) return Usage("no game given");
  if (o.recordmovie && o.playmovie) return Usage("a movie is either recorded or played");

  Script script;
  if (o.input && !LoadScript(o.input, &script.events)) return 2;
  if (o.netscript && !LoadNetScript(o.netscript, &script.net)) return 2;
  std::stable_sort(script.net.begin(), script.net.end(),
                   [](const NetEvent &a, const NetEvent &b) { return a.frame < b.frame; });
  if (o.digests && !(script.digests = std::fopen(o.digests, "w"))) {
    std::fprintf(stderr, "romrun: cannot write the digests \"%s\"\n", o.digests);
    return 2;
  }
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const Event &a, const Event &b) { return a.frame < b.frame; });

  // Made before the core starts, removed after it has closed the game and written its saves.
  BaseFolder base;
  if (!base.Make(o.base)) {
    std::fprintf(stderr, "romrun: cannot make the base folder%s%s\n", o.base ? " " : "",
                 o.base ? o.base : "");
    return 2;
  }
  ZORV_SetLogStream(stderr);
  if (!ZORVI_Initialize()) {
    std::fprintf(stderr, "romrun: the core could not be initialised\n");
    return 1;
  }
  ZORVI_SetBaseDirectory(base.path().c_str());
  ZORVI_SetRenderedLines(0, 239, 0, 239);  // the whole picture, as frame_md5 sees it
  ZORVI_SetVidSystem(o.pal);
  ZORVI_Sound(o.sound);
  if (o.quality >= 0) ZORVI_SetSoundQuality(o.quality);
  AttachDevices(&script, o);

  if (o.trace) {
    tracefp = std::fopen(o.trace, "w");
    if (!tracefp) {
      std::fprintf(stderr, "romrun: cannot write the trace \"%s\"\n", o.trace);
      return 2;
    }
    static char tracebuf[1 << 16];
    std::setvbuf(tracefp, tracebuf, _IOFBF, sizeof tracebuf);
  }
  setpc = o.pc;
  setsp = o.sp;
  setp = o.p;
  if (tracefp || setpc >= 0 || setsp >= 0 || setp >= 0) X6502_Debug(CPUHook, nullptr, nullptr);

  if (!runner::Load(o.game)) {
    std::fprintf(stderr, "romrun: \"%s\" did not load\n", o.game);
    ZORVI_Kill();
    return 1;
  }

  AttachDevices(&script, o);
  // The player starts the chosen song at the first frame.
  if (o.song) ZORVI_NSFChange(o.song - ZORVI_NSFCurrentSong());

  // The log takes the rate in use, so it starts once the game has set the video system.
  if (o.wav && !ZORVI_BeginWaveRecord(o.wav)) {
    std::fprintf(stderr, "romrun: cannot log the sound to \"%s\"\n", o.wav);
    ZORVI_CloseGame();
    ZORVI_Kill();
    return 2;
  }

  const char *notloaded = nullptr;
  if (o.loadstate && !LoadStateFrom(o.loadstate)) notloaded = o.loadstate;
  if (!notloaded && o.recordmovie) {
    std::string name = o.recordmovie;
    ZORVI_SaveMovie(name.data());
    if (!ZORVMOV_IsRecording()) notloaded = o.recordmovie;
  }
  if (!notloaded && o.playmovie) {
    std::string name = o.playmovie;
    ZORVI_LoadMovie(name.data());
    if (!ZORVMOV_IsPlaying()) notloaded = o.playmovie;
  }
  if (notloaded) {
    std::fprintf(stderr, "romrun: \"%s\" did not load\n", notloaded);
    ZORVI_CloseGame();
    ZORVI_Kill();
    return 1;
  }
  if (o.net) {
    netlink::Login login;
    const std::string hp = o.net;
    login.host = hp.substr(0, hp.rfind(':'));
    login.port = std::atoi(hp.c_str() + hp.rfind(':') + 1);
    login.players = o.netplayers;
    login.nick = o.netnick;
    login.gamekey = o.netkey;
    login.password = o.netpassword;
    std::memcpy(login.md5, ZORVGameInfo->MD5, 16);
    const int divisor =
        netlink::Connect(login, [](const char *line) { std::fprintf(stderr, "%s\n", line); }, nullptr);
    if (!divisor || !ZORVI_NetplayStart(o.netplayers, divisor)) {
      std::fprintf(stderr, "romrun: no connection to the play server at %s\n", o.net);
      netlink::Close();
      ZORVI_CloseGame();
      ZORVI_Kill();
      return 1;
    }
  }

  // The movie's slot row and message stay off the picture.
  ZORVI_SelectMovie(-1);
  ZORV_ResetMessages();

  script.savestates = &o.savestates;
  auto start = std::chrono::steady_clock::now();
  runner::Run r = runner::RunFrames(o.frames, o.untildone, ApplyScript, &script);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  SaveStatesAt(&script, r.frames);
  ZORVMOV_Stop();  // a recording gets its final event
  // The run is over: leave the server without reporting a lost connection.
  if (ZORVnetplay) {
    netlink::Close();
    ZORVI_NetplayStop();
  }
  if (script.digests) {
    std::fprintf(script.digests, "%s\n", runner::FrameMD5().c_str());
    if (std::fclose(script.digests) != 0) std::fprintf(stderr, "romrun: cannot write the digests\n");
  }

  int status = runner::Status();
  std::printf("frames: %d\n", r.frames);
  if (status < 0)
    std::printf("status: none\n");
  else
    std::printf("status: %02x\n", status);
  std::printf("text: %s\n", runner::Escape(runner::Text()).c_str());
  std::printf("screen: %s\n", runner::Escape(runner::Screen()).c_str());
  std::printf("frame_md5: %s\n", runner::FrameMD5().c_str());
  std::printf("fps: %.1f\n", secs > 0 ? r.frames / secs : 0.0);

  int rc = script.savefailed ? 2 : 0;
  if (o.wav && !ZORVI_EndWaveRecord()) {
    std::fprintf(stderr, "romrun: cannot finish the sound log \"%s\"\n", o.wav);
    rc = 2;
  }
  if (o.png && !ZORV_SaveSnapshotAs(o.png)) {
    std::fprintf(stderr, "romrun: cannot write the picture \"%s\"\n", o.png);
    rc = 2;
  }
  if (tracefp && std::fclose(tracefp) != 0) {
    std::fprintf(stderr, "romrun: cannot write the trace \"%s\"\n", o.trace);
    rc = 2;
  }
  ZORVI_CloseGame();
  ZORVI_Kill();
  return rc;
}
