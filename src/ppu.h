// The picture unit: registers, video memory, board hooks, sprites and the frame loop that
// drives the processor line by line while the picture is drawn into XBuf.
#pragma once
#include "bus.h"
#include "state.h"
#include "types.h"

// Registers and memories.
extern uint8 PPU[4];          // $2000 control, $2001 mask, $2002 status, $2003 OAM address
extern uint8 PPUSPL;          // second OAM pointer: low bits of $2003, advanced by $2004
extern uint8 PPUGenLatch;     // the PPU data-bus latch
extern uint8 VRAMBuffer;      // $2007 read buffer
extern uint32 RefreshAddr;    // v: the current VRAM address
extern uint32 TempAddr;       // t: the temporary VRAM address
extern uint8 vtoggle;         // $2005/$2006 write toggle
extern uint8 XOffset;         // fine horizontal scroll, 0-7
extern uint8 NTARAM[0x800];   // the console's name-table RAM
extern uint8 *vnapage[4];     // name-table slots $2000, $2400, $2800, $2C00
extern uint8 PPUNTARAM;       // bit n: slot n writable
extern uint8 PPUCHRRAM;       // bit n: pattern page n writable through $2007
extern uint8 PALRAM[0x20];
extern uint8 SPRAM[0x100];    // OAM
extern uint8 SPRBUF[0x100];   // sprites chosen for the next line: low, high, attributes, X

// Board hooks, null while unused; cleared at every game load.
extern void (*PPU_hook)(uint32 A);     // sees PPU bus addresses of fetches and $2006/$2007
extern void (*GameHBIRQHook)(void);    // once per line, near dot 260 (or 325)
extern void (*GameHBIRQHook2)(void);   // once per line, after the next line's sprites
// The per-line hook of the input devices in use (light guns), set by the input ports; or null.
extern void (*InputScanlineHook)(uint8 *bg, uint8 *spr, uint32 linets, int final);

// Set by modules built on top of the picture unit; null until they set them.
extern void (*MMC5_hb)(int scanline);  // MMC5 line counter, only while MMC5Hack is set
extern void (*PPU_NSFFrameHook)(void); // the NSF player's frame, in place of the NMI
extern void (*PPU_ViewHook)(int refreshchr); // the PPU viewer's capture while it is open
extern int PPU_ViewLine;                      // the line before which it captures

// MMC5 rendering state, set by the MMC5 board.
extern int MMC5Hack;
extern uint8 MMC5HackCHRMode;   // extended-attribute mode
extern uint8 MMC5HackSPMode;    // split: bit 7 on, bit 6 right side, bits 0-4 tile column
extern uint8 MMC5HackSPScroll;
extern uint8 MMC5HackSPPage;
extern uint8 *MMC5HackExNTARAMPtr;  // the board's 1 KiB ExRAM
extern uint8 *MMC5HackVROMPTR;      // CHR ROM
extern uint32 MMC5HackVROMMask;     // mask of 4 KiB CHR banks

extern int scanline;   // visible line being drawn, 0-239; 240 outside the visible lines

extern SFORMAT ZORVPPU_STATEINFO[];

void ZORVPPU_Init(void);
void ZORVPPU_Power(void);
void ZORVPPU_Reset(void);
int ZORVPPU_Loop(int skip);
void ZORVPPU_SetVideoSystem(int w);
void ZORVPPU_LineUpdate(void);
void ZORVPPU_SaveState(void);
void ZORVPPU_LoadState(int version);

// Host settings that survive games.
void ZORVI_SetRenderDisable(int sprites, int bg);  // <0 keep, 2 toggle, 0 show, else hide
void ZORVI_DisableSpriteLimitation(int a);          // nonzero: 64 sprites per line, else 8
// Nonzero (the default): the renderer uses the processor's vector units where it has them;
// zero: the portable code, which draws the same pictures (tests compare the two).
void ZORVPPU_SetVectorUnits(int on);

// Register handlers, installed by ZORVPPU_Power.
uint8 A2002(uint32 A);
uint8 A2007(uint32 A);
uint8 A200x(uint32 A);
void B2000(uint32 A, uint8 V);
void B2001(uint32 A, uint8 V);
void B2002(uint32 A, uint8 V);
void B2003(uint32 A, uint8 V);
void B2004(uint32 A, uint8 V);
void B2005(uint32 A, uint8 V);
void B2006(uint32 A, uint8 V);
void B2007(uint32 A, uint8 V);
void B4014(uint32 A, uint8 V);
