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
//     --input FILE     pad script: lines "FRAME PAD BUTTONS", PAD 1-4, BUTTONS of A B s S U D L R
//                      (A, B, select, start, up, down, left, right) or "-" for none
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
//
// Output keys: frames, status (hex, or none), text, screen, frame_md5, fps.
// Exit status: 0 when the game ran, 1 when it did not load, 2 for a bad command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "driver.h"
#include "drivers/common/netlink.h"
#include "input.h"
#include "movie.h"
#include "netplay.h"
#include "nsf.h"
#include "runner.h"
#include "savestate.h"
#include "sound.h"
#include "video.h"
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

struct PadEvent {
  int frame, pad;
  uint8 buttons;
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

bool LoadScript(const char *fn, std::vector<PadEvent> *events) {
  FILE *fp = std::fopen(fn, "r");
  if (!fp) {
    std::fprintf(stderr, "romrun: cannot open the pad script \"%s\"\n", fn);
    return false;
  }
  char line[256];
  int lineno = 0;
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, fp)) {
    lineno++;
    char frame[32], pad[32], buttons[64], extra[2];
    int n = std::sscanf(line, "%31s %31s %63s %1s", frame, pad, buttons, extra);
    if (n <= 0 || frame[0] == '#') continue;
    PadEvent e;
    if (n != 3 || !ParseInt(frame, 10, 0, 100000000, &e.frame) || !ParseInt(pad, 10, 1, 4, &e.pad) ||
        !ParseButtons(buttons, &e.buttons)) {
      std::fprintf(stderr, "romrun: %s:%d: expected \"FRAME PAD BUTTONS\"\n", fn, lineno);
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

struct Script {
  std::vector<PadEvent> events;
  size_t next = 0;
  std::vector<NetEvent> net;
  size_t nextnet = 0;
  FILE *digests = nullptr;
  uint32 pads = 0;  // byte n: pad n + 1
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
bool SaveStateAs(const std::string &fn) {
  FILE *fp = std::fopen(fn.c_str(), "wb");
  if (!fp) return false;
  bool ok = ZORVSS_SaveFP(fp) != 0;
  return (std::fclose(fp) == 0) && ok;
}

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

// Events are applied in frame order; a pad keeps its buttons until its next line.
void ApplyScript(int frame, void *ctx) {
  Script *s = static_cast<Script *>(ctx);
  while (s->next < s->events.size() && s->events[s->next].frame <= frame) {
    const PadEvent &e = s->events[s->next++];
    int shift = 8 * (e.pad - 1);
    s->pads = (s->pads & ~(0xFFu << shift)) | (uint32(e.buttons) << shift);
  }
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

int Usage(const char *why) {
  std::fprintf(stderr, "romrun: %s\nusage: romrun [--frames N] [--until-done] [--pal] [--png FILE] "
                       "[--trace FILE] [--pc HEX] [--sp HEX] [--p HEX] [--sound RATE] [--quality 0|1|2] "
                       "[--wav FILE] [--input FILE] [--save-state FRAME:FILE] [--load-state FILE] "
                       "[--record-movie FILE] [--play-movie FILE] [--song N] [--digests FILE] "
                       "[--net HOST:PORT [--net-players N] [--net-nick T] [--net-key T] "
                       "[--net-password T] [--net-script FILE]] GAME\n", why);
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
                   [](const PadEvent &a, const PadEvent &b) { return a.frame < b.frame; });

  if (!ZORVI_Initialize()) {
    std::fprintf(stderr, "romrun: the core could not be initialised\n");
    return 1;
  }
  ZORVI_SetRenderedLines(0, 239, 0, 239);  // the whole picture, as frame_md5 sees it
  ZORVI_SetVidSystem(o.pal);
  ZORVI_Sound(o.sound);
  if (o.quality >= 0) ZORVI_SetSoundQuality(o.quality);
  ZORVI_SetInput(0, 1, &script.pads, 0);
  ZORVI_SetInput(1, 1, &script.pads, 0);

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
