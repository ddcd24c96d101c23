// Controller ports and queued console commands.
//
//   $4016 read   port 1 device (bit 0, some devices bits 3-4), expansion device bits; 6-7 open bus
//   $4017 read   port 2 device, expansion device bits; 6-7 open bus
//   $4016 write  bit 0 strobe to both ports; bits 0-2 to the expansion port
//                ($4017 writes belong to the APU frame counter)
//   VS UniSystem: $4016 bit 2 coin, bits 3-4 DIP switches 0-1; $4017 bits 2-7 DIP switches 2-7
#include <iterator>
#include "input.h"
#include "bus.h"
#include "git.h"
#include "input/share.h"
#include "ppu.h"
#include "x6502.h"

uint8 LastStrobe = 0;

void (*ZORV_NetplayPadsHook)(uint8 *joy) = nullptr;
int (*ZORV_NetplayCommandHook)(int cmd, uint32 len) = nullptr;
void (*ZORV_MoviePadsHook)(uint8 *joy) = nullptr;
int (*ZORV_MoviePlayingHook)(void) = nullptr;
void (*ZORV_VSUniSwapHook)(uint8 *pad1, uint8 *pad2) = nullptr;
void (*ZORV_ResetCommandHook)(void) = nullptr;
int ZORVnetplay = 0;
uint8 vsdip = 0;
uint8 coinon = 0;
void (*ZORV_PowerCommandHook)(void) = nullptr;
void (*ZORV_DiskCommandHook)(int cmd) = nullptr;

static INPUTC DummyJPort = {};  // a port with nothing plugged in
static INPUTC *JPorts[2] = {&DummyJPort, &DummyJPort};
static INPUTCFC *FCExp = nullptr;

static int JPType[2] = {0, 0};
static int JPAttrib[2] = {0, 0};
static void *InputDataPtr[2] = {nullptr, nullptr};
static int JPTypeFC = 0;
static int JPAttribFC = 0;
static void *InputDataPtrFC = nullptr;

// Device builders by kind; kind 0 gets the empty device (ports) or none (expansion port).
static INPUTC *(*const PortDevices[7])(int w) = {
    nullptr,          // 0 none
    ZORV_InitJoyPad,  // 1 gamepad
    ZORV_InitZapper,     // 2 zapper
    ZORV_InitPowerpadA,  // 3 power pad side A
    ZORV_InitPowerpadB,  // 4 power pad side B
    ZORV_InitArkanoid,   // 5 paddle
    ZORV_InitMouse,      // 6 mouse
};
static INPUTCFC *(*const ExpansionDevices[14])(void) = {
    nullptr,         // 0 none
    ZORV_InitArkanoidFC,      // 1 paddle
    ZORV_InitSpaceShadow,     // 2 space shadow gun
    ZORV_InitFami4,           // 3 four-player adapter
    ZORV_InitFKB,             // 4 Family BASIC keyboard
    ZORV_InitSuborKB,         // 5 Subor keyboard
    ZORV_InitHS,              // 6 hypershot
    ZORV_InitMahjong,         // 7 mahjong controller
    ZORV_InitQuizKing,        // 8 quiz king buttons
    ZORV_InitFamilyTrainerA,  // 9 family trainer side A
    ZORV_InitFamilyTrainerB,  // 10 family trainer side B
    ZORV_InitOekaKids,        // 11 oeka kids tablet
    ZORV_InitBarcodeWorld,    // 12 barcode reader
    ZORV_InitTopRider,        // 13 top rider
};

static bool IsVSUni(void) { return ZORVGameInfo && ZORVGameInfo->type == GIT_VSUNI; }

void ZORV_VSUniCoin(void) {
  if (IsVSUni()) coinon = 6;  // reads as present for six frames
}

void ZORV_VSUniToggleDIP(int w) {
  if (IsVSUni()) vsdip ^= uint8(1 << (w & 7));
}

static uint8 JPRead(uint32 A) {
  int w = A & 1;
  uint8 r = JPorts[w]->Read ? JPorts[w]->Read(w) : 0;
  if (FCExp && FCExp->Read) r = FCExp->Read(w, r);
  return r | (X.DB & 0xC0);  // the port drives bits 0-5 only
}

// The arcade cabinet drives every bit of its two ports: no open bus.
static uint8 VSUNIRead0(uint32 A) {
  uint8 r = JPorts[0]->Read ? (JPorts[0]->Read(0) & 1) : 0;
  r |= (vsdip & 3) << 3;
  if (coinon) r |= 4;
  return r;
}

static uint8 VSUNIRead1(uint32 A) {
  uint8 r = JPorts[1]->Read ? (JPorts[1]->Read(1) & 1) : 0;
  return r | (vsdip & 0xFC);
}

static void B4016(uint32 A, uint8 V) {
  if (FCExp && FCExp->Write) FCExp->Write(V & 7);
  if (JPorts[0]->Write) JPorts[0]->Write(V & 1);
  if (JPorts[1]->Write) JPorts[1]->Write(V & 1);
  if ((LastStrobe & 1) && !(V & 1)) {
    if (JPorts[0]->Strobe) JPorts[0]->Strobe(0);
    if (JPorts[1]->Strobe) JPorts[1]->Strobe(1);
    if (FCExp && FCExp->Strobe) FCExp->Strobe();
  }
  LastStrobe = V & 1;
}

static void SLHLHook(uint8 *bg, uint8 *spr, uint32 linets, int final) {
  if (JPorts[0]->SLHook) JPorts[0]->SLHook(0, bg, spr, linets, final);
  if (JPorts[1]->SLHook) JPorts[1]->SLHook(1, bg, spr, linets, final);
  if (FCExp && FCExp->SLHook) FCExp->SLHook(bg, spr, linets, final);
}

static void CheckSLHook(void) {
  bool any = JPorts[0]->SLHook || JPorts[1]->SLHook || (FCExp && FCExp->SLHook);
  InputScanlineHook = any ? SLHLHook : nullptr;
}

static void SetInputStuff(int w) {
  int type = JPType[w];
  INPUTC *dev = PortDevices[type] ? PortDevices[type](w) : nullptr;
  JPorts[w] = dev ? dev : &DummyJPort;
  CheckSLHook();
}

static void SetInputStuffFC(void) {
  int type = JPTypeFC;
  FCExp = ExpansionDevices[type] ? ExpansionDevices[type]() : nullptr;
  CheckSLHook();
}

// An unknown kind changes nothing at all: the device on the port would otherwise go on reading
// a host buffer meant for another kind of device, which may be smaller than its own.
void ZORVI_SetInput(int port, int type, void *ptr, int attrib) {
  if ((port != 0 && port != 1) || type < 0 || type >= int(std::size(PortDevices))) return;
  JPType[port] = type;
  InputDataPtr[port] = ptr;
  JPAttrib[port] = attrib;
  SetInputStuff(port);
}

void ZORVI_SetInputFC(int type, void *ptr, int attrib) {
  if (type < 0 || type >= int(std::size(ExpansionDevices))) return;
  JPTypeFC = type;
  InputDataPtrFC = ptr;
  JPAttribFC = attrib;
  SetInputStuffFC();
}

void InitializeInput(void) {
  LastStrobe = 0;
  if (IsVSUni()) {
    SetReadHandler(0x4016, 0x4016, VSUNIRead0);
    SetReadHandler(0x4017, 0x4017, VSUNIRead1);
  } else {
    SetReadHandler(0x4016, 0x4017, JPRead);
  }
  SetWriteHandler(0x4016, 0x4016, B4016);
  SetInputStuff(0);
  SetInputStuff(1);
  SetInputStuffFC();
}

void ZORV_UpdateInput(void) {
  for (int w = 0; w < 2; w++)
    if (JPorts[w]->Update) JPorts[w]->Update(w, InputDataPtr[w], JPAttrib[w]);
  if (FCExp && FCExp->Update) FCExp->Update(InputDataPtrFC, JPAttribFC);
  if (IsVSUni() && coinon) coinon--;
}

void ZORV_DrawInput(uint8 *buf) {
  for (int w = 0; w < 2; w++)
    if (JPorts[w]->Draw) JPorts[w]->Draw(w, buf, JPAttrib[w]);
  if (FCExp && FCExp->Draw) FCExp->Draw(buf, JPAttribFC);
}

// Only bit 0 of the strobe latch means anything; a restored state may hold any byte.
void ZORVCTRL_LoadState(void) {
  LastStrobe &= 1;
  ZORV_GunsStateLoaded();
}

void ZORV_DoSimpleCommand(int cmd) {
  switch (cmd) {
    case ZORVNPCMD_RESET:
      if (ZORV_ResetCommandHook) ZORV_ResetCommandHook();
      break;
    case ZORVNPCMD_POWER:
      if (ZORV_PowerCommandHook) ZORV_PowerCommandHook();
      break;
    case ZORVNPCMD_VSUNICOIN: ZORV_VSUniCoin(); break;
    case ZORVNPCMD_VSUNIDIP0 + 0:
    case ZORVNPCMD_VSUNIDIP0 + 1:
    case ZORVNPCMD_VSUNIDIP0 + 2:
    case ZORVNPCMD_VSUNIDIP0 + 3:
    case ZORVNPCMD_VSUNIDIP0 + 4:
    case ZORVNPCMD_VSUNIDIP0 + 5:
    case ZORVNPCMD_VSUNIDIP0 + 6:
    case ZORVNPCMD_VSUNIDIP0 + 7: ZORV_VSUniToggleDIP(cmd - ZORVNPCMD_VSUNIDIP0); break;
    case ZORVNPCMD_FDSINSERT:
    case ZORVNPCMD_FDSEJECT:
    case ZORVNPCMD_FDSSELECT:
      if (ZORV_DiskCommandHook) ZORV_DiskCommandHook(cmd);
      break;
    default: break;
  }
}

void ZORV_QSimpleCommand(int cmd) {
  if (ZORVnetplay && ZORV_NetplayCommandHook) {
    // Everyone performs it when the server echoes it back.
    ZORV_NetplayCommandHook(cmd & 0xFF, 0);
    return;
  }
  if (ZORV_MoviePlayingHook && ZORV_MoviePlayingHook()) return;  // the movie's commands only
  ZORV_DoSimpleCommand(cmd);
}

void ZORVI_ResetNES(void) { ZORV_QSimpleCommand(ZORVNPCMD_RESET); }
void ZORVI_PowerNES(void) { ZORV_QSimpleCommand(ZORVNPCMD_POWER); }
void ZORVI_VSUniCoin(void) { ZORV_QSimpleCommand(ZORVNPCMD_VSUNICOIN); }
void ZORVI_VSUniToggleDIP(int w) {
  if (w >= 0 && w < 8) ZORV_QSimpleCommand(ZORVNPCMD_VSUNIDIP0 + w);  // else 8 + w is another command
}
int ZORVI_FDSInsert(void) {
  ZORV_QSimpleCommand(ZORVNPCMD_FDSINSERT);
  return 1;
}
int ZORVI_FDSEject(void) {
  ZORV_QSimpleCommand(ZORVNPCMD_FDSEJECT);
  return 1;
}
void ZORVI_FDSSelect(void) { ZORV_QSimpleCommand(ZORVNPCMD_FDSSELECT); }
