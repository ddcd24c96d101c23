// The cheat dialog over the cheat engine and the RAM search.
#include "dlg_cheat.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cheat.h"
#include "driver.h"
#include "form.h"
#include "frontstate.h"
#include "soundout.h"

using plat::Ctl;
using plat::FormEv;
using plat::FormItem;

// Row of the selected cheat, which is also its index in the cheat engine; -1 for none. The list
// must stay in the engine's order for this to hold.
static int selcheat = -1;
// Search method 0 to 5, the offset of its radio button from CH_KIND0. Like the two values below it
// outlives the dialog, and CheatInit shows it again.
static int scheatmethod = 0;
static uint8 cheatval1 = 0, cheatval2 = 0;

static std::string Trim(const std::string &t) {
  size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
  // For "  12 " the first and last non-blank are at 2 and 3, so 3 - 2 + 1 = 2 characters are kept.
  return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

// Accepts decimal digits only, so a sign or a letter fails. Three characters at most keep n to
// 999, which cannot overflow and is then held to 255. On failure v is left unset.
int ParseByteField(const std::string &text, int *v) {
  std::string t = Trim(text);
  if (t.empty() || t.size() > 3) return 0;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  if (n > 255) return 0;
  *v = n;
  return 1;
}

int ParseAddressField(const std::string &text, int *a) {
  // Characters past the fourth are ignored: "80001" is read as 8000. Four hex digits cannot exceed
  // FFFF, so no range check is needed.
  std::string t = Trim(text).substr(0, 4);
  if (t.empty()) return 0;
  int n = 0;
  for (char c : t) {
    int d = CheatHexDigit(c);
    if (d < 0) return 0;
    n = n * 16 + d;
  }
  *a = n;
  return 1;
}

// Blank is valid here and gives -1, meaning no compare value; ShowCheat turns a negative compare
// back into an empty field.
int ParseCompareField(const std::string &text, int *c) {
  if (Trim(text).empty()) {
    *c = -1;
    return 1;
  }
  return ParseByteField(text, c);
}

// ---- The candidates ----
static std::vector<std::string> *candrows;

static int AddCandidate(uint32 a, uint8 last, uint8 current, void *) {
  char b[32];
  // Gives rows such as "0075:012:255". CheatCallB cuts the address back out of the first four
  // characters, so they must stay at the front.
  snprintf(b, sizeof b, "%04X:%03d:%03d", a & 0xFFFF, last, current);
  candrows->push_back(b);
  return 1;
}

static void FillCandidates(int f) {
  std::vector<std::string> rows;
  // The callback reaches the local vector through this pointer, which is valid only during the
  // enumeration and is cleared right after.
  candrows = &rows;
  ZORVI_CheatSearchGet(AddCandidate, nullptr);
  candrows = nullptr;
  plat::SetItems(f, CH_CANDIDATES, rows);
}

// ---- The cheats ----
static std::vector<std::string> *cheatrows;

static int AddCheatRow(char *name, uint32, uint8, int, int s, int, void *) {
  cheatrows->push_back(std::string(s ? "+" : "-") + " " + (name ? name : ""));
  return 1;
}

// Rebuilds the list from the engine, so it must run after each change to the cheats. It also sets
// the selection and the two buttons that need one.
static void FillCheats(int f) {
  std::vector<std::string> rows;
  cheatrows = &rows;
  ZORVI_ListCheats(AddCheatRow, nullptr);
  cheatrows = nullptr;
  plat::SetItems(f, CH_LIST, rows);
  // Drops a selection beyond the end of the list before it is used below.
  if (selcheat >= static_cast<int>(rows.size())) selcheat = -1;
  plat::SetSel(f, CH_LIST, selcheat);
  plat::EnableCtl(f, CH_UPDATE, selcheat >= 0);
  plat::EnableCtl(f, CH_DELETE, selcheat >= 0);
}

// Fills the fields in the forms that ReadFields accepts, so a cheat shown and updated without
// edits keeps its values. An index the engine does not know leaves the fields as they were.
static void ShowCheat(int f, int which) {
  char *name = nullptr;
  uint32 a = 0;
  uint8 v = 0;
  int c = -1, s = 0, type = 0;
  if (!ZORVI_GetCheat(static_cast<uint32>(which), &name, &a, &v, &c, &s, &type)) return;
  char b[16];
  plat::SetText(f, CH_NAME, name ? name : "");
  snprintf(b, sizeof b, "%04X", a & 0xFFFF);
  plat::SetText(f, CH_ADDR, b);
  snprintf(b, sizeof b, "%03d", v);
  plat::SetText(f, CH_VALUE, b);
  if (c >= 0) snprintf(b, sizeof b, "%d", c);
  else b[0] = 0;
  plat::SetText(f, CH_COMPARE, b);
  plat::SetCheck(f, CH_SUBST, type == CHEAT_SUBSTITUTE);
}

// The edited cheat's fields; a message and 0 when one of them is not a number in its range.
static int ReadFields(int f, std::string *name, int *a, int *v, int *c) {
  *name = plat::GetText(f, CH_NAME).substr(0, 256);
  // Stops at the first bad field with one message. Later outputs are then unset, so callers must
  // return on 0.
  if (!ParseAddressField(plat::GetText(f, CH_ADDR), a)) {
    ZORVD_PrintError("The address must be a hexadecimal number from 0000 to FFFF.");
    return 0;
  }
  if (!ParseByteField(plat::GetText(f, CH_VALUE), v)) {
    ZORVD_PrintError("The value must be a number from 0 to 255.");
    return 0;
  }
  if (!ParseCompareField(plat::GetText(f, CH_COMPARE), c)) {
    ZORVD_PrintError("The compare value must be empty or a number from 0 to 255.");
    return 0;
  }
  return 1;
}

// The stored values change only when both fields are valid. The check applies to every search
// method, even those whose labels do not mention V1 or V2.
static int ReadSearchValues(int f) {
  int v1, v2;
  if (!ParseByteField(plat::GetText(f, CH_V1), &v1) ||
      !ParseByteField(plat::GetText(f, CH_V2), &v2)) {
    ZORVD_PrintError("V1 and V2 must be numbers from 0 to 255.");
    return 0;
  }
  cheatval1 = static_cast<uint8>(v1);
  cheatval2 = static_cast<uint8>(v2);
  return 1;
}

static void ClearFields(int f) {
  for (int id : {CH_NAME, CH_ADDR, CH_VALUE, CH_COMPARE}) plat::SetText(f, id, "");
  plat::SetCheck(f, CH_SUBST, false);
}

static void CheatInit(int f) {
  // Has to come before FillCheats, which would otherwise select the row left from the last time
  // the dialog was open.
  selcheat = -1;
  char b[8];
  snprintf(b, sizeof b, "%03d", cheatval1);
  plat::SetText(f, CH_V1, b);
  snprintf(b, sizeof b, "%03d", cheatval2);
  plat::SetText(f, CH_V2, b);
  FillCandidates(f);
  plat::SetCheck(f, CH_KIND0 + scheatmethod, true);
  FillCheats(f);
}

// List events are handled first and return; from there on only clicks count, with the radio
// buttons taken as a range ahead of the switch.
static void CheatCallB(int f, int id, FormEv ev) {
  if (ev == FormEv::Closed) return;
  if (ev == FormEv::Changed && id == CH_CANDIDATES) {
    int r = plat::GetSel(f, id);
    if (r >= 0) plat::SetText(f, CH_ADDR, plat::ItemText(f, id, r).substr(0, 4));
    return;
  }
  if (ev == FormEv::Changed && id == CH_LIST) {
    selcheat = plat::GetSel(f, id);
    plat::EnableCtl(f, CH_UPDATE, selcheat >= 0);
    plat::EnableCtl(f, CH_DELETE, selcheat >= 0);
    if (selcheat >= 0) ShowCheat(f, selcheat);
    return;
  }
  if (ev == FormEv::Activated && id == CH_LIST) {
    int r = plat::GetSel(f, id);
    if (r < 0) return;
    // Stored before FillCheats so that the rebuilt list selects the toggled cheat again.
    selcheat = r;
    ZORVI_ToggleCheat(static_cast<uint32>(r));
    FillCheats(f);
    return;
  }
  if (ev != FormEv::Clicked) return;
  // Relies on the six ids being consecutive: CH_KIND0 + 3 selects method 3.
  if (id >= CH_KIND0 && id <= CH_KIND0 + 5) {
    scheatmethod = id - CH_KIND0;
    return;
  }
  std::string name;
  int a, v, c;
  switch (id) {
    case CH_SEARCH:
      if (!ReadSearchValues(f)) return;
      ZORVI_CheatSearchEnd(scheatmethod, cheatval1, cheatval2);
      FillCandidates(f);
      break;
    case CH_RESET:
      ZORVI_CheatSearchBegin();
      FillCandidates(f);
      break;
    case CH_UNHIDE:
      ZORVI_CheatSearchShowExcluded();
      FillCandidates(f);
      break;
    case CH_SETORIG:
      ZORVI_CheatSearchSetCurrentAsOriginal();
      FillCandidates(f);
      break;
    case CH_ADD:
      if (!ReadFields(f, &name, &a, &v, &c)) return;
      ZORVI_AddCheat(name.c_str(), static_cast<uint32>(a), v, c,
                     plat::GetCheck(f, CH_SUBST) ? CHEAT_SUBSTITUTE : CHEAT_PERIODIC);
      FillCheats(f);
      break;
    case CH_UPDATE:
      // The selection is tested first, so a click without one shows no message about the fields.
      if (selcheat < 0 || !ReadFields(f, &name, &a, &v, &c)) return;
      ZORVI_SetCheat(static_cast<uint32>(selcheat), name.c_str(), a, v, c, -1,
                     plat::GetCheck(f, CH_SUBST) ? CHEAT_SUBSTITUTE : CHEAT_PERIODIC);
      FillCheats(f);
      break;
    case CH_DELETE:
      if (selcheat < 0) return;
      ZORVI_DelCheat(static_cast<uint32>(selcheat));
      // Without this FillCheats would keep the index, which after the deletion can belong to a
      // different cheat that Update would then overwrite.
      selcheat = -1;
      FillCheats(f);
      ClearFields(f);
      break;
    case CH_ADDGG: {
      uint16 ga;
      uint8 gv;
      int gc;
      std::string code = plat::GetText(f, CH_NAME);
      // The code is taken from the name field and also becomes the cheat's name. The address,
      // value and compare fields are not read.
      if (!ZORVI_DecodeGG(code.c_str(), &ga, &gv, &gc)) return;  // not a code: ignored
      ZORVI_AddCheat(code.c_str(), ga, gv, gc, CHEAT_SUBSTITUTE);
      FillCheats(f);
      break;
    }
    case CH_CLOSE: plat::CloseForm(f); break;
  }
}

// The outer row puts the two groups side by side. The edit limits of 3 and 4 characters match what
// the parsers accept.
static const std::vector<FormItem> cheatform = {
    {Ctl::Row, 0, nullptr},
    {Ctl::Group, 0, "Cheat Search"},
    {Ctl::List, CH_CANDIDATES, "Address:Original:Current"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, CH_V1, "V1:", 3},
    {Ctl::Edit, CH_V2, "V2:", 3},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Radio, CH_KIND0 + 0, "O==V1 &&&& C==V2"},
    {Ctl::Radio, CH_KIND0 + 1, "O==V1 &&&& |O-C|==V2"},
    {Ctl::Radio, CH_KIND0 + 2, "|O-C|==V2"},
    {Ctl::Radio, CH_KIND0 + 3, "O!=C"},
    {Ctl::Radio, CH_KIND0 + 4, "Value decreased."},
    {Ctl::Radio, CH_KIND0 + 5, "Value increased."},
    {Ctl::Row, 0, nullptr},
    {Ctl::Button, CH_SEARCH, "&Do Search"},
    {Ctl::Button, CH_RESET, "&Reset Search"},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Row, 0, nullptr},
    {Ctl::Button, CH_UNHIDE, "&Unhide Excluded"},
    {Ctl::Button, CH_SETORIG, "Set Original to Current"},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::Group, 0, "Cheats"},
    {Ctl::List, CH_LIST, "Double-click a cheat to turn it on or off:"},
    {Ctl::Edit, CH_NAME, "Name:", 256},
    {Ctl::Row, 0, nullptr},
    {Ctl::Edit, CH_ADDR, "Address:", 4},
    {Ctl::Edit, CH_VALUE, "Value:", 3},
    {Ctl::Edit, CH_COMPARE, "Compare:", 3},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Check, CH_SUBST, "Read Substitute"},
    {Ctl::Row, 0, nullptr},
    {Ctl::Button, CH_ADD, "Add"},
    {Ctl::Button, CH_UPDATE, "Update"},
    {Ctl::Button, CH_DELETE, "Delete"},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Label, 0,
     "To add a Game Genie code, type the code into the \"Name\" field, and hit \"Add Game "
     "Genie\"."},
    {Ctl::Button, CH_ADDGG, "Add Game Genie"},
    {Ctl::EndGroup, 0, nullptr},
    {Ctl::EndRow, 0, nullptr},
    {Ctl::Default, CH_CLOSE, "Close"},
};

void ConfigAddCheat(void) {
  if (!GI) {
    ZORVD_PrintError("You must have a game loaded before you can manipulate cheats.");
    return;
  }
  if (GI->type == GIT_NSF) {
    ZORVD_PrintError("Sorry, you can't cheat with NSFs.");
    return;
  }
  // Both refusals come earlier, so the sound is stopped only when the form really opens.
  StopSound();
  plat::RunForm("Add Cheat", cheatform, CheatCallB, CheatInit);
}
