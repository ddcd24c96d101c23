// Hot keys, tested in a fixed order once per frame. A key that selects a command acts on its new
// press only; fast-forward and the hue/tint steps act while held.
#include "hotkeys.h"

#include <cstdio>
#include <cstring>

#include "corecalls.h"
#include "driver.h"
#include "hostinput.h"
#include "keyboard.h"
#include "movie.h"
#include "video.h"
#include "vsuni.h"

int DIPS = 0;
int barcoder = 0;
char bbuf[32];
int bbuft = 0;

static void Message(const char *text) { ZORV_DispMessage("%s", text); }
static void DatachSet(const char *digits) { ZORVI_DatachSet(digits); }

HotKeyCalls hotcalls = {
    ZORVI_SetRenderDisable, ZORVI_FDSSelect,   ZORVI_FDSInsert,  ZORVI_SaveSnapshot,
    ZORVI_SaveState,        ZORVI_LoadState,   ZORVI_SaveMovie,  ZORVI_LoadMovie,
    ZORVI_VSUniCoin,        ZORVI_VSUniToggleDIPView, ZORVI_VSUniToggleDIP,
    ZORVI_NTSCSELHUE,       ZORVI_NTSCSELTINT, ZORVI_NTSCDEC,    ZORVI_NTSCINC,
    DatachSet,              ZORVI_SelectState, ZORVI_SelectMovie, Message,
};

void ResetHotKeys(void) {
  memset(keyonce, 0, sizeof keyonce);
  DIPS = 0;
  barcoder = 0;
  bbuf[0] = 0;
  bbuft = 0;
}

static bool BarcodeGame(void) {
  return InputType[2] == SIFC_BWORLD || cspec == SPECIALCART_BARCODE;
}

static void BarcodeKey(void) {
  barcoder ^= 1;
  if (barcoder) {
    bbuft = 0;
    bbuf[0] = 0;
    hotcalls.message("Enter Barcode");
    return;
  }
  if (InputType[2] == SIFC_BWORLD) {
    memcpy(BWorldData + 1, bbuf, static_cast<size_t>(bbuft) + 1);  // at most 13 digits and a 0
    BWorldData[0] = 1;
  } else if (hotcalls.datachset) {
    hotcalls.datachset(bbuf);
  }
  hotcalls.message("Barcode Entered");
}

// A new press of a hot key; a key bound to a pad button is the pad's and does nothing here.
static int HotKey(int k) { return KeyNewPress(k) && !PadKey(k); }

static bool HeldHotKey(int k) { return GetKeyboard()[k] && !PadKey(k); }

// Digit keys 0, then 1 to 9.
static void DigitKeys(bool shift) {
  for (int n = 0; n < 10; n++) {
    if (!HotKey(n == 0 ? DIK_0 : DIK_1 + n - 1)) continue;
    if (barcoder) {
      if (bbuft <= 12) {
        bbuf[bbuft++] = static_cast<char>('0' + n);
        bbuf[bbuft] = 0;
      }
      char text[48];
      snprintf(text, sizeof text, "Barcode: %s", bbuf);
      hotcalls.message(text);
    } else if (shift) {
      hotcalls.selectmovie(n);
    } else {
      hotcalls.selectstate(n);
    }
  }
}

void KeyboardCommands(void) {
  const uint8 *keys = GetKeyboard();
  // Fast-forward follows its key, and ends when the emulated keyboard takes the keys.
  FastForwardKey();
  if (KeyboardCaptured()) return;  // no hot key while the emulated keyboard has the keys
  const bool shift = (keys[DIK_LSHIFT] && !PadKey(DIK_LSHIFT)) || (keys[DIK_RSHIFT] && !PadKey(DIK_RSHIFT));

  if (HotKey(DIK_F4)) {
    if (shift) hotcalls.renderdisable(-1, 2);
    else hotcalls.renderdisable(2, -1);
  }

  if (gametype == GIT_FDS) {
    if (HotKey(DIK_F6)) hotcalls.fdsselect();
    if (HotKey(DIK_F8)) hotcalls.fdsinsert();
  }
  if (HotKey(DIK_F9)) hotcalls.snapshot();
  if (gametype != GIT_NSF) {
    if (HotKey(DIK_F5)) {
      if (shift) hotcalls.savemovie(nullptr);
      else hotcalls.savestate(nullptr);
    }
    if (HotKey(DIK_F7)) {
      if (shift) hotcalls.loadmovie(nullptr);
      else hotcalls.loadstate(nullptr);
    }
  }

  if (gametype == GIT_VSUNI) {
    if (HotKey(DIK_F8)) hotcalls.vscoin();
    if (HotKey(DIK_F6)) {
      DIPS ^= 1;
      hotcalls.vsdipview();
    }
    if (DIPS & 1) {
      // The digit keys belong to the switches while the panel is shown.
      for (int n = 0; n < 8; n++)
        if (HotKey(DIK_1 + n)) hotcalls.vsdip(n);
      return;
    }
  } else {
    if (HotKey(DIK_H)) hotcalls.selhue();
    if (HotKey(DIK_T)) hotcalls.seltint();
    if (HeldHotKey(DIK_SUBTRACT) || HeldHotKey(DIK_MINUS)) hotcalls.ntscdec();
    if (HeldHotKey(DIK_ADD) || HeldHotKey(DIK_EQUALS)) hotcalls.ntscinc();
    if (BarcodeGame()) {
      if (HotKey(DIK_F8)) BarcodeKey();
    } else {
      barcoder = 0;
    }
  }
  DigitKeys(shift);
}
