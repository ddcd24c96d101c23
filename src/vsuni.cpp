// VS UniSystem arcade games: recognised by their ROM digest, with the cabinet's differences.
//
//   $4016 read   bit 0 port 1, bit 2 coin, bits 3-4 DIP switches 0-1   (input.cpp)
//   $4017 read   bit 0 port 2, bits 2-7 DIP switches 2-7                 (input.cpp)
//   $2002 read   PPU kinds 7-9: bits 0-5 hold the chip's identification value
//   $2000/$2001  PPU kinds 6-9: the two registers answer at each other's address
//   $5E00/$5E01  security device of two titles (reply data not in this build)
//
// PPU kinds: 1-4 the four arcade palettes; 5-9 the standard palette; 6-9 swapped registers;
// 7 id $3D, 8 id $1C, 9 id $1B.
#include "vsuni.h"
#include <iterator>
#include "bus.h"
#include "git.h"
#include "input.h"
#include "palette.h"

uint8 vsdipview = 0;

namespace {

// ioption bits
enum : int { kGunOnPort1 = 1, kSwapPads = 2, kPresetDIP = 16 };

constexpr VSUNIENTRY kGames[] = {
    {"Baseball", 0x691D4200EA42BE45ull, 99, 2, 1, 0, 0},
    {"Battle City", 0x8540949D74C4D0EBull, 99, 2, 1, 0, 0},
    {"Battle City(Bootleg)", 0x8093CBE7137AC031ull, 99, 2, 1, 0, 0},
    {"Clu Clu Land", 0x1B8123218F62B1EEull, 99, 2, 4, 2, 0},
    {"Dr Mario", 0xE1AF09C477DC0081ull, 1, 0, 3, 2, 0},
    {"Duck Hunt", 0x47735D1E5F1205BBull, 99, 2, 5, 1, 0},
    {"Excitebike", 0x3DCD1401BCAFDE77ull, 99, 2, 3, 0, 0},
    {"Excitebike (J)", 0x7EA51C9D007375F0ull, 99, 2, 4, 0, 0},
    {"Freedom Force", 0xED96436BD1B5E688ull, 4, 0, 1, 1, 0},
    {"Stroke and Match Golf", 0x612325606E82BC66ull, 99, 2, 2, 18, 0x01},
    {"Goonies", 0x3B0085C4FF29098Eull, 151, 1, 3, 0, 0},
    {"Gradius", 0x50687AE63BDAD976ull, 151, 1, 1, 2, 0},
    {"Gumshoe", 0xB8500780BF69CE29ull, 99, 2, 8, 1, 0},
    {"Hogan's Alley", 0xD78B7F0BB621FB45ull, 99, 2, 1, 1, 0},
    {"Ice Climber", 0xD21E999513435E2Aull, 99, 2, 4, 2, 0},
    {"Ladies Golf", 0x781B24BE57EF6785ull, 99, 2, 2, 18, 0x01},
    {"Mach Rider", 0x015672618AF06441ull, 99, 2, 2, 0, 0},
    {"Mach Rider (J)", 0xA625AFB399811A8Aull, 99, 2, 1, 0, 0},
    {"Mighty Bomb Jack", 0xE6A89F4873FAC37Bull, 0, 2, 7, 0, 0},
    {"Ninja Jajamaru Kun", 0xB26A2C31474099C0ull, 99, 2, 6, 2, 0},
    {"Pinball", 0xC5F49D3DE7F2E9B8ull, 99, 2, 1, 16, 0x01},
    {"Pinball (J)", 0x66AB1A3828CC901Cull, 99, 2, 5, 16, 0x01},
    {"Platoon", 0x160F237351C19F1Full, 68, 1, 1, 0, 0},
    {"RBI Baseball", 0x6A02D345812938AFull, 4, 1, 1, 2, 0},
    {"Soccer", 0xD4E7A9058780EDA3ull, 99, 2, 3, 2, 0},
    {"Star Luster", 0x8360E134B316D94Cull, 99, 2, 5, 0, 0},
    {"Stroke and Match Golf (J)", 0x869BB83E02509747ull, 99, 2, 5, 18, 0x01},
    {"Super Sky Kid", 0x78D04C1DD4EC0101ull, 4, 1, 5, 18, 0x20},
    {"Super Xevious", 0x2D396247CF58F9FAull, 206, 0, 1, 0, 0},
    {"Tetris", 0x531A5E8EEA4CE157ull, 99, 2, 5, 16, 0x20},
    {"Top Gun", 0xF1DEA36E6A7B531Dull, 2, 0, 9, 0, 0},
    {"VS Castlevania", 0x92FD6909C81305B9ull, 2, 1, 2, 0, 0},
    {"VS Slalom", 0x4889B5A50A623215ull, 0, 1, 2, 0, 0},
    {"VS Super Mario Bros", 0x39D8CFA788E20B6Cull, 99, 2, 4, 0, 0},
    {"VS TKO Boxing", 0x6E1EE06171D8CE3Aull, 4, 1, 3, 16, 0},
};

const VSUNIENTRY *curvs = nullptr;  // the matched row
int curppu = 0;
uint64 curmd5 = 0;
uint8 VSindex = 0;  // read position of the security device

readfunc OldRead2002 = nullptr;
writefunc OldWrite2000 = nullptr, OldWrite2001 = nullptr;

bool IsVSGame() { return ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI; }

// The identification value sits in the bits the status register leaves open.
template <uint8 ID>
uint8 A2002_VSID(uint32 A) {
  return uint8((OldRead2002(A) & 0xC0) | ID);
}

void B2000_2001_2C05(uint32 A, uint8 V) {
  if ((A & 1) == 0)
    OldWrite2001(0x2001, V);
  else
    OldWrite2000(0x2000, V);
}

void SwapPads(uint8 *j0, uint8 *j1) {
  if (!curvs || !(curvs->ioption & kSwapPads)) return;
  // Each pad keeps its own Select and Start.
  uint8 a = *j0, b = *j1;
  *j0 = uint8((a & 0x0C) | (b & ~0x0C));
  *j1 = uint8((b & 0x0C) | (a & ~0x0C));
}

}  // namespace

SFORMAT ZORV_VSUNI_STATEINFO[] = {
    {&vsdip, 1, "vsdp"},
    {&coinon, 1, "vscn"},
    {&VSindex, 1, "vsin"},
    {nullptr, 0, nullptr},
};

const VSUNIENTRY *ZORV_VSUniFind(uint64 md5partial) {
  for (const VSUNIENTRY &e : kGames)
    if (e.md5partial == md5partial) return &e;
  return nullptr;
}

int ZORV_VSUniCount(void) { return int(std::size(kGames)); }

void ZORV_VSUniCheck(uint64 md5partial, int *MapperNo, uint8 *Mirroring) {
  const VSUNIENTRY *vs = ZORV_VSUniFind(md5partial);
  if (!vs || !ZORVGameInfo) return;
  ZORVGameInfo->type = GIT_VSUNI;
  ZORVGameInfo->cspecial = SIS_VSUNISYSTEM;
  ZORVGameInfo->inputfc = 0;
  if (vs->ppu <= 4) pale = vs->ppu;
  *MapperNo = vs->mapper;
  *Mirroring = uint8(vs->mirroring);
  curmd5 = md5partial;
  curppu = vs->ppu;
  curvs = vs;
  vsdip = (vs->ioption & kPresetDIP) ? uint8(vs->predip) : 0;
  if (vs->ioption & kGunOnPort1) {
    ZORVGameInfo->input[0] = 2;  // zapper
    ZORVGameInfo->input[1] = 0;
  } else {
    ZORVGameInfo->input[0] = ZORVGameInfo->input[1] = 1;  // gamepads
  }
  ZORV_VSUniSwapHook = SwapPads;
}

void ZORV_VSUniPower(void) {
  coinon = 0;
  VSindex = 0;
  if (!curvs) return;
  if (curppu >= 7 && curppu <= 9) {
    OldRead2002 = GetReadHandler(0x2002);
    readfunc id = curppu == 7 ? A2002_VSID<0x3D> : (curppu == 8 ? A2002_VSID<0x1C> : A2002_VSID<0x1B>);
    SetReadHandler(0x2002, 0x2002, id);
  }
  if (curppu >= 6 && curppu <= 9) {
    OldWrite2000 = GetWriteHandler(0x2000);
    OldWrite2001 = GetWriteHandler(0x2001);
    SetWriteHandler(0x2000, 0x2001, B2000_2001_2C05);
  }
}

// The coin, the switches and the panel are the cabinet's: other games have none.
void ZORVI_VSUniToggleDIPView(void) {
  if (IsVSGame()) vsdipview ^= 1;
}

void ZORVI_VSUniSetDIP(int w, int state) {
  if (w < 0 || w > 7) return;
  if (((vsdip >> w) & 1) != (state ? 1 : 0)) ZORVI_VSUniToggleDIP(w);
}

uint8 ZORVI_VSUniGetDIPs(void) { return vsdip; }

// The panel: a dark box with eight switches; a knob at the top means on.
void ZORV_VSUniDraw(uint8 *XBuf) {
  if (!vsdipview || !XBuf) return;
  for (int y = 12; y < 12 + 24; y++)
    for (int x = 164; x < 164 + 72; x++) XBuf[y * 256 + x] = 0;
  for (int n = 0; n < 8; n++) {
    const int x0 = 170 + 8 * n;
    for (int y = 16; y < 16 + 16; y++)
      for (int x = x0; x < x0 + 4; x++) XBuf[y * 256 + x] = 1;
    const int ky = ((vsdip >> n) & 1) ? 17 : 27;
    for (int y = ky; y < ky + 4; y++)
      for (int x = x0; x < x0 + 4; x++) XBuf[y * 256 + x] = 0;
  }
}
