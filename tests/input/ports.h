// A console with its bus handlers and input ports installed, for driving $4016/$4017 directly.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "bus.h"
#include "git.h"
#include "input.h"
#include "netplay.h"
#include "ppu.h"
#include "x6502.h"

class PortsTest : public ::testing::Test {
 public:
  uint32 pads = 0;  // host data of the gamepad ports: byte n is pad n + 1
  ZORVGI game = {};

  void SetUp() override {
    ZORVGameInfo = nullptr;
    ClearHooks();
    zorvindbg = 0;
    X.DB = 0;
    ZORVI_DisableFourScore(0);
    Plug(0, 0, 0);
  }
  void TearDown() override {
    ClearHooks();
    zorvindbg = 0;
    ZORVGameInfo = nullptr;
    ZORVI_DisableFourScore(0);
    ZORVI_SetInput(0, 0, nullptr, 0);
    ZORVI_SetInput(1, 0, nullptr, 0);
    ZORVI_SetInputFC(0, nullptr, 0);
  }
  static void ClearHooks() {
    ZORVnetplay = 0;
    ZORV_NetplayPadsHook = nullptr;
    ZORV_NetplayCommandHook = nullptr;
    ZORV_MoviePadsHook = nullptr;
    ZORV_MoviePlayingHook = nullptr;
    ZORV_VSUniSwapHook = nullptr;
  }
  // Chooses the devices (kinds as ZORVI_SetInput takes them) and powers the ports; the ports
  // read `pads` unless given data of their own.
  void Plug(int port0, int port1, int fc, void *d0 = nullptr, void *d1 = nullptr, void *dfc = nullptr) {
    ZORV_InstallDefaultHandlers();
    ZORVI_SetInput(0, port0, d0 ? d0 : &pads, 0);
    ZORVI_SetInput(1, port1, d1 ? d1 : &pads, 0);
    ZORVI_SetInputFC(fc, dfc, 0);
    InitializeInput();
  }
  void PlayAsVSUni() {
    game.type = GIT_VSUNI;
    ZORVGameInfo = &game;
  }
  static uint8 Read(uint32 a) { return ARead[a](a); }
  static void Write(uint8 v) { BWrite[0x4016](0x4016, v); }
  static void Strobe() {
    Write(1);
    Write(0);
  }
  // n reads of one port, bit `bit` of each as '0'/'1', a space after every eighth read.
  static std::string Bits(uint32 a, int n, int bit = 0) {
    std::string s;
    for (int i = 0; i < n; i++) {
      if (i && i % 8 == 0) s += ' ';
      s += ((Read(a) >> bit) & 1) ? '1' : '0';
    }
    return s;
  }
};
