// The input configuration dialogs over the device choice and the binding tables.
#include "dlg_input.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "form.h"
#include "frontstate.h"
#include "hostinput.h"
#include "plat.h"
#include "soundout.h"

using plat::Ctl;
using plat::FormEv;
using plat::FormItem;

const char *const strn[7] = {"<none>", "Gamepad", "Zapper", "Power Pad A", "Power Pad B",
                             "Arkanoid Paddle", "Mouse"};
const char *const strf[14] = {"<none>", "Arkanoid Paddle", "Hyper Shot gun", "4-Player Adapter",
                              "Family Keyboard", "Subor Keyboard", "HyperShot Pads", "Mahjong",
                              "Quiz King Buzzers", "Family Trainer A", "Family Trainer B",
                              "Oeka Kids Tablet", "Barcode World", "Top Rider"};
const int haven[7] = {0, 1, 0, 1, 1, 0, 0};
const int havef[14] = {0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0};

// ---- The wait for inputs ----
static void EmptyBinding(ButtWait *w) {
  if (w->started) {
    w->bc->NumC = 0;
    w->started = 0;
  }
}

// The alternative at NumC is filled in; the same control as the one before ends the wait, else
// it is counted.
static int CountIt(ButtWait *w) {
  ButtConfig *bc = w->bc;
  uint32 n = bc->NumC;
  if (n > 0 && bc->ButtType[n - 1] == bc->ButtType[n] &&
      bc->ButtonNum[n - 1] == bc->ButtonNum[n] &&
      (bc->ButtType[n] == BUTTC_KEYBOARD ||
       (bc->DeviceNum[n - 1] == bc->DeviceNum[n] &&
        !memcmp(&bc->DeviceInstance[n - 1], &bc->DeviceInstance[n], sizeof(JoyGuid)))))
    return 1;
  bc->NumC = n + 1;
  return bc->NumC >= 4;
}

int WaitAddKey(ButtWait *w, int key) {
  EmptyBinding(w);
  ButtConfig *bc = w->bc;
  if (bc->NumC >= 4) return 1;
  uint32 n = bc->NumC;
  bc->ButtType[n] = BUTTC_KEYBOARD;
  bc->DeviceNum[n] = 0;
  bc->ButtonNum[n] = static_cast<uint16>(key & 0xFF);
  memset(&bc->DeviceInstance[n], 0, sizeof(JoyGuid));
  return CountIt(w);
}

int WaitAddJoy(ButtWait *w, const JoyGuid &guid, uint8 devicenum, uint16 code) {
  EmptyBinding(w);
  ButtConfig *bc = w->bc;
  if (bc->NumC >= 4) return 1;
  uint32 n = bc->NumC;
  bc->ButtType[n] = BUTTC_JOYSTICK;
  bc->DeviceNum[n] = devicenum;
  bc->ButtonNum[n] = code;
  bc->DeviceInstance[n] = guid;
  return CountIt(w);
}

static ButtWait dwb;
static int dwbform, dwbtimer;

static void ShowBinding(int f) {
  char *s = MakeButtString(dwb.bc);
  plat::SetText(f, DWB_TEXT, s ? s : "");
  free(s);
}

static void FinishWait(int f) {
  if (dwbtimer) plat::KillTimer(dwbtimer);
  dwbtimer = 0;
  plat::GrabKeys(f, nullptr);
  EndJoyWait();
  plat::CloseForm(f);
}

static void DWBKey(int f, int key) {
  if (WaitAddKey(&dwb, key)) FinishWait(f);
  else ShowBinding(f);
}

static void DWBTimer(int) {
  if (!dwbform || !plat::FormOpen(dwbform)) return;
  JoyGuid g;
  uint8 dev;
  uint16 code;
  if (!DoJoyWaitTest(&g, &dev, &code)) return;
  if (WaitAddJoy(&dwb, g, dev, code)) FinishWait(dwbform);
  else ShowBinding(dwbform);
}

static void DWBInit(int f) {
  dwbform = f;
  BeginJoyWait();
  dwbtimer = plat::StartTimer(25, DWBTimer);
  plat::GrabKeys(f, DWBKey);
  ShowBinding(f);
}

static void DWBCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Closed) {
    if (dwbtimer) plat::KillTimer(dwbtimer);
    dwbtimer = 0;
    EndJoyWait();
    dwbform = 0;
  } else if (ev == FormEv::Clicked && id == DWB_CLEAR) {
    dwb.bc->NumC = 0;
    ShowBinding(f);
  } else if (ev == FormEv::Clicked && id == DWB_CLOSE) {
    FinishWait(f);
  }
}

void DWaitButton(const char *text, ButtConfig *bc) {
  static const std::vector<FormItem> form = {
      {Ctl::Label, 0, "Press the keys or joystick controls to bind; the same one twice ends."},
      {Ctl::Label, DWB_TEXT, ""},
      {Ctl::Row, 0, nullptr},
      {Ctl::Button, DWB_CLEAR, "Clear"},
      {Ctl::Button, DWB_CLOSE, "Close"},
      {Ctl::EndRow, 0, nullptr},
  };
  dwb = {bc, 1};
  plat::RunForm(text, form, DWBCallB, DWBInit);
}

// ---- The button grids ----
static const char *const padlabels[10] = {"A",    "B",    "Select", "Start",   "Up",
                                          "Down", "Left", "Right",  "Turbo A", "Turbo B"};
static const char *const numlabels[12] = {"1", "2", "3", "4", "5", "6",
                                          "7", "8", "9", "10", "11", "12"};
static const char *const fkblabels[72] = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "0", "-", "^", "\xC2\xA5", "STOP", "ESC", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
    "@", "[", "RETURN", "CTR", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", ":", "]", "KANA",
    "SHIFT", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "_", "SHIFT", "GRPH", "SPACE",
    "CLR HOME", "INS", "DEL", "Up", "Left", "Right", "Down"};
static const char *const suborlabels[96] = {
    "Esc", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "NumLock",
    "`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "BS", "Ins", "Home", "PgUp",
    "Pause", "Num /", "Num *", "Num -", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
    "[", "]", "Enter", "Del", "End", "PgDn", "Num 7", "Num 8", "Num 9", "Num +", "Caps", "A", "S",
    "D", "F", "G", "H", "J", "K", "L", ";", "'", "Num 4", "Num 5", "Num 6", "Shift", "Z", "X",
    "C", "V", "B", "N", "M", ",", ".", "/", "\\", "Up", "Num 1", "Num 2", "Num 3", "Ctrl", "Alt",
    "Space", "Left", "Down", "Right", "Num 0", "Num .", "(none)"};

static ButtConfig *DoTBButtons;
static int DoTBMax, DoTBType, DoTBPort;

static std::vector<FormItem> GridForm(const char *const *labels, int n, int perrow,
                                      const char *note) {
  std::vector<FormItem> f;
  if (note) f.push_back({Ctl::Label, 0, note});
  for (int i = 0; i < n; i++) {
    if (i % perrow == 0) f.push_back({Ctl::Row, 0, nullptr});
    f.push_back({Ctl::Button, GRID_FIRST + i, labels[i]});
    if (i % perrow == perrow - 1 || i == n - 1) f.push_back({Ctl::EndRow, 0, nullptr});
  }
  f.push_back({Ctl::Default, INP_CLOSE, "Close"});
  return f;
}

static std::vector<FormItem> GamepadForm(void) {
  std::vector<FormItem> f = {{Ctl::Row, 0, nullptr}};
  for (int p = 0; p < 2; p++) {
    f.push_back({Ctl::Group, GRID_GROUP1 + p, "Virtual Gamepad %d"});
    for (int i = 0; i < 10; i++) f.push_back({Ctl::Button, GRID_FIRST + 10 * p + i, padlabels[i]});
    f.push_back({Ctl::EndGroup, 0, nullptr});
  }
  f.push_back({Ctl::EndRow, 0, nullptr});
  f.push_back({Ctl::Check, GRID_NOFOURSCORE, "Disable four-score emulation."});
  f.push_back({Ctl::Default, INP_CLOSE, "Close"});
  return f;
}

static void DoTBInit(int f) {
  if (DoTBType != 1) return;
  char t[32];
  snprintf(t, sizeof t, "Virtual Gamepad %d", DoTBPort + 1);
  plat::SetText(f, GRID_GROUP1, t);
  snprintf(t, sizeof t, "Virtual Gamepad %d", DoTBPort + 3);
  plat::SetText(f, GRID_GROUP2, t);
  plat::SetCheck(f, GRID_NOFOURSCORE, eoptions & EO_NOFOURSCORE);
}

static void DoTBCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Closed) {
    if (DoTBType == 1) {
      if (plat::GetCheck(f, GRID_NOFOURSCORE)) eoptions |= EO_NOFOURSCORE;
      else eoptions &= ~EO_NOFOURSCORE;
    }
    return;
  }
  if (ev != FormEv::Clicked) return;
  if (id >= GRID_FIRST && id < GRID_FIRST + DoTBMax) {
    std::string label = plat::GetText(f, id).substr(0, 127);
    DWaitButton(label.c_str(), &DoTBButtons[id - GRID_FIRST]);
  } else if (id == INP_CLOSE) {
    plat::CloseForm(f);
  }
}

static void RunGrid(const char *title, const std::vector<FormItem> &form, ButtConfig *bc, int max,
                    int type, int port) {
  DoTBButtons = bc;
  DoTBMax = max;
  DoTBType = type;
  DoTBPort = port;
  plat::RunForm(title, form, DoTBCallB, DoTBInit);
}

static void ConfigurePort(int port) {
  int t = InputType[port];
  if (t == SI_GAMEPAD) {
    ButtConfig work[20];
    memcpy(work, GamePadConfig[port], sizeof(ButtConfig) * 10);
    memcpy(work + 10, GamePadConfig[port + 2], sizeof(ButtConfig) * 10);
    RunGrid("Gamepad", GamepadForm(), work, 20, 1, port);
    memcpy(GamePadConfig[port], work, sizeof(ButtConfig) * 10);
    memcpy(GamePadConfig[port + 2], work + 10, sizeof(ButtConfig) * 10);
  } else if (t == SI_POWERPADA || t == SI_POWERPADB) {
    RunGrid(strn[t], GridForm(numlabels, 12, 4, nullptr), powerpadsc[port], 12, 0, port);
  }
}

static const char *const kbnote =
    "Scroll Lock must be pressed during emulation to enable the keyboard input.";

static void ConfigureExp(void) {
  int t = InputType[2];
  switch (t) {
    case SIFC_FKB: RunGrid(strf[t], GridForm(fkblabels, 72, 12, kbnote), fkbmap, 72, 0, 0); break;
    case SIFC_SUBORKB:
      RunGrid(strf[t], GridForm(suborlabels, 96, 12, kbnote), suborkbmap, 96, 0, 0);
      break;
    case SIFC_QUIZKING: {
      std::vector<FormItem> f = {{Ctl::Group, 0, "Buzzers"}};
      std::vector<FormItem> g = GridForm(numlabels, 6, 6, nullptr);
      f.insert(f.end(), g.begin(), g.end() - 1);
      f.push_back({Ctl::EndGroup, 0, nullptr});
      f.push_back(g.back());
      RunGrid(strf[t], f, QuizKingButtons, 6, 0, 0);
      break;
    }
    case SIFC_FTRAINERA:
    case SIFC_FTRAINERB:
      RunGrid(strf[t], GridForm(numlabels, 12, 4, nullptr), FTrainerButtons, 12, 0, 0);
      break;
    default: break;
  }
}

// ---- The device choice ----
static int Kinds(int slot) { return slot == 0 ? 6 : slot == 1 ? 7 : 13; }
static const int listid[3] = {INP_PORT1, INP_PORT2, INP_EXP};
static const int confid[3] = {INP_CONF1, INP_CONF2, INP_CONFEXP};
static const int nameid[3] = {INP_NAME1, INP_NAME2, INP_NAMEEXP};

static int Configurable(int slot, int t) {
  if (slot < 2) return t >= 0 && t < PORT_KINDS && haven[t];
  return t >= 0 && t < EXP_KINDS && havef[t];
}
static const char *Name(int slot, int t) {
  if (slot < 2) return t >= 0 && t < PORT_KINDS ? strn[t] : "";
  return t >= 0 && t < EXP_KINDS ? strf[t] : "";
}

static void ShowSlot(int f, int slot) {
  plat::EnableCtl(f, confid[slot], Configurable(slot, InputType[slot]));
  plat::SetText(f, nameid[slot], Name(slot, InputType[slot]));
}

static void InputInit(int f) {
  for (int s = 0; s < 3; s++) {
    const char *const *names = s < 2 ? strn : strf;
    plat::SetItems(f, listid[s], std::vector<std::string>(names, names + Kinds(s)));
    plat::SetSel(f, listid[s], UsrInputType[s] < Kinds(s) ? UsrInputType[s] : 0);
    ShowSlot(f, s);
  }
}

static void InputConCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Changed) {
    for (int s = 0; s < 3; s++) {
      if (id != listid[s]) continue;
      int sel = plat::GetSel(f, id);
      if (sel < 0 || sel >= Kinds(s)) return;
      UsrInputType[s] = InputType[s] = sel;
      ShowSlot(f, s);
    }
  } else if (ev == FormEv::Clicked) {
    if (id == INP_CONF1) ConfigurePort(0);
    else if (id == INP_CONF2) ConfigurePort(1);
    else if (id == INP_CONFEXP) ConfigureExp();
    else if (id == INP_CLOSE) plat::CloseForm(f);
  }
}

void ConfigInput(void) {
  static const std::vector<FormItem> form = {
      {Ctl::Group, 0, "Port 1:"},
      {Ctl::Row, 0, nullptr},
      {Ctl::Combo, INP_PORT1, nullptr},
      {Ctl::Button, INP_CONF1, "Configure"},
      {Ctl::EndRow, 0, nullptr},
      {Ctl::Label, INP_NAME1, ""},
      {Ctl::EndGroup, 0, nullptr},
      {Ctl::Group, 0, "Port 2:"},
      {Ctl::Row, 0, nullptr},
      {Ctl::Combo, INP_PORT2, nullptr},
      {Ctl::Button, INP_CONF2, "Configure"},
      {Ctl::EndRow, 0, nullptr},
      {Ctl::Label, INP_NAME2, ""},
      {Ctl::EndGroup, 0, nullptr},
      {Ctl::Group, 0, "Famicom Expansion Port:"},
      {Ctl::Row, 0, nullptr},
      {Ctl::Combo, INP_EXP, nullptr},
      {Ctl::Button, INP_CONFEXP, "Configure"},
      {Ctl::EndRow, 0, nullptr},
      {Ctl::Label, INP_NAMEEXP, ""},
      {Ctl::EndGroup, 0, nullptr},
      {Ctl::Default, INP_CLOSE, "Close"},
  };
  StopSound();
  plat::RunForm("Input Configuration", form, InputConCallB, InputInit);
  if (GI) InitOtherInput();
}
