// Text-console cheat menus. Every answer is one line; an empty answer takes the value shown in
// brackets. Numbers typed by the user are checked before they reach the cheat engine.
#include "concheat.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "cheat.h"

namespace {
// One menu row. The type field says which union member is live, so the two must be set together; a
// row whose text is null ends the table, which is how ShowMenu and DoMenu find its length.
struct MENU {
  const char *text;
  union {
    void (*func)(void);
    const MENU *menu;
  } action;
  int type;  // 1: call func, 0: enter menu
};

enum { ANSWER_MAX = 2047, PAGE_ROWS = 16 };
}  // namespace

// The streams in use are file-wide state, so the menu functions take no stream arguments.
// DoConsoleCheatConfigIO points them elsewhere for one run and then sets them back to standard
// input and output.
static FILE *conin = stdin;
static FILE *conout = stdout;
static bool conended = false;  // the input has ended: every menu returns

// Kept between searches like the dialog's fields.
static int searchkind = 0;
// Offered as the bracketed defaults by DoSearch, which replaces them only once all of its answers
// have been accepted.
static int searchv1 = 0, searchv2 = 0;

// One line of input without its line end; the rest of an over-long line is dropped. False at
// the end of the input.
static bool GetLine(std::string &line) {
  // Prompts carry no newline, so they could stay in the output buffer while the program waits for
  // input.
  std::fflush(conout);
  line.clear();
  int ch;
  bool any = false;
  while ((ch = std::getc(conin)) != EOF) {
    any = true;
    if (ch == '\n') break;
    // Dropping the carriage return lets CR LF input parse like LF input. Characters past the limit
    // are still read, so they don't turn up as the next answer.
    if (ch != '\r' && line.size() < ANSWER_MAX) line += static_cast<char>(ch);
  }
  // A last line without a line end still counts as an answer; conended is set only when not a
  // single character could be read.
  if (!any) conended = true;
  return any;
}

// Strips spaces and tabs at both ends. Blank text gives npos for the start, so it is answered
// before substr can be called with it.
static std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A decimal number within [lo, hi]; anything else is refused.
static bool ParseDec(const std::string &text, int lo, int hi, int *out) {
  std::string s = Trim(text);
  size_t i = (s.size() > 0 && s[0] == '-') ? 1 : 0;
  // Refuses an empty string or a lone minus sign. The limit of six digits keeps the value within
  // 999999 either way, so atoi can't overflow.
  if (i == s.size() || s.size() - i > 6) return false;
  for (size_t k = i; k < s.size(); k++)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  // The output is written only after the range check, so a refused answer leaves the caller's
  // variable as it was.
  int v = std::atoi(s.c_str());
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A CPU address in hexadecimal, a leading $ allowed.
static bool ParseAddress(const std::string &text, uint32 *out) {
  std::string s = Trim(text);
  size_t i = (s.size() > 0 && s[0] == '$') ? 1 : 0;
  // One to four digits after the optional $, so the result lies in $0000 to $FFFF: "$ff" gives
  // 255, while "12345" is refused for length and "0x10" for its x.
  if (i == s.size() || s.size() - i > 4) return false;
  for (size_t k = i; k < s.size(); k++)
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
  *out = static_cast<uint32>(std::strtoul(s.c_str() + i, nullptr, 16));
  return true;
}

// The number typed, or cur for an empty answer; false for a number out of range, anything that
// is not a number, and the end of the input.
static bool AskDec(const char *prompt, int cur, int lo, int hi, int *out) {
  std::string line;
  // The prompt is itself the format string, so it must hold exactly one int conversion, which
  // receives cur.
  std::fprintf(conout, prompt, cur);
  if (!GetLine(line)) return false;
  if (Trim(line).empty()) {
    *out = cur;
    return true;
  }
  return ParseDec(line, lo, hi, out);
}

// Works like AskDec for addresses: an empty answer takes cur, and false means either a refused
// answer or the end of the input.
static bool AskAddress(uint32 cur, uint32 *out) {
  std::string line;
  std::fprintf(conout, "Address [$%04x]: ", cur);
  if (!GetLine(line)) return false;
  if (Trim(line).empty()) {
    *out = cur;
    return true;
  }
  return ParseAddress(line, out);
}

// A refused answer: says so unless the input has simply ended.
static void Refuse(const char *text) {
  // conended tells the two causes of a false answer apart, as the Ask functions return the same
  // value for both.
  if (!conended) std::fputs(text, conout);
}

static bool AskText(const char *prompt, std::string &out) {
  std::fputs(prompt, conout);
  return GetLine(out);
}

// An empty answer gives def. Otherwise only the first letter counts, so "yes" agrees and anything
// not starting with y or Y declines, as does the end of the input.
static bool Confirm(bool def) {
  std::string line;
  std::fprintf(conout, "(Y/N)[%s]: ", def ? "Y" : "N");
  if (!GetLine(line)) return false;
  line = Trim(line);
  if (line.empty()) return def;
  return std::toupper(static_cast<unsigned char>(line[0])) == 'Y';
}

// Shows the rows sixteen at a time and returns the one the user picks by number (0-based),
// or -1 for none.
static int ChooseRow(const std::vector<std::string> &rows) {
  std::string line;
  for (size_t i = 0; i < rows.size(); i++) {
    std::fprintf(conout, "%2d) %s\n", static_cast<int>(i + 1), rows[i].c_str());
    bool end = i + 1 == rows.size();
    // Prompts after every sixteenth row and after the last one. With 20 rows that is after rows 16
    // and 20; an empty list prints nothing and falls through to -1.
    if (!end && (i + 1) % PAGE_ROWS) continue;
    std::fputs(end ? " <'Enter' to make no selection or enter a number.> "
                   : " <'Enter' to continue, (S)top, or enter a number.> ",
               conout);
    if (!GetLine(line)) return -1;
    line = Trim(line);
    if (line.empty()) {
      if (end) return -1;
      continue;
    }
    int k;
    // The upper bound is the last row printed so far, so rows of earlier pages stay selectable:
    // typing 3 at the second prompt returns 2.
    if (ParseDec(line, 1, static_cast<int>(i + 1), &k)) return k - 1;
    return -1;  // (S)top, or anything that is not a row shown
  }
  return -1;
}

// ---- Cheats ----

// Adds a periodic cheat without compare value; A and V are the defaults offered.
static void AddCheatParam(uint32 A, int V) {
  std::string name;
  uint32 a;
  int v;
  if (!AskText("Name: ", name)) return;
  // The || stops at the first refused answer, so a and v are both set whenever the code below is
  // reached.
  if (!AskAddress(A, &a) || !AskDec("Value [%03d]: ", V, 0, 255, &v)) {
    Refuse("Error adding cheat.\n");
    return;
  }
  std::fprintf(conout, "Add cheat \"%s\" for address $%04x with value %03d?\n", name.c_str(), a, v);
  if (!Confirm(false)) return;
  std::fputs(ZORVI_AddCheat(name.c_str(), a, v, -1, CHEAT_PERIODIC) ? "Cheat added.\n"
                                                                    : "Error adding cheat.\n",
             conout);
}

// Callback for ZORVI_ListCheats; data is the vector of rows that ListCheats passes in. A negative
// compare means the cheat has none, and its column is filled with blanks to keep the names
// aligned.
static int CollectCheat(char *name, uint32 a, uint8 v, int compare, int s, int type, void *data) {
  char row[64];
  if (compare >= 0)
    std::snprintf(row, sizeof row, "%s   $%04x:%03d:%03d - ", s ? "*" : " ", a, v, compare);
  else
    std::snprintf(row, sizeof row, "%s   $%04x:%03d     - ", s ? "*" : " ", a, v);
  // Index 2 is one of the three blanks between the enable mark and the $, so the row keeps its
  // width.
  if (type == CHEAT_SUBSTITUTE) row[2] = 'S';
  // The name is joined on as a std::string, so its length isn't bound by the 64 bytes of row.
  static_cast<std::vector<std::string> *>(data)->push_back(std::string(row) + name);
  return 1;
}

static void ModifyCheat(int which) {
  char *cname;
  uint32 a;
  uint8 v;
  int compare, s, type;
  if (!ZORVI_GetCheat(which, &cname, &a, &v, &compare, &s, &type)) return;
  // Copies the current name, so the prompt doesn't rely on the pointer obtained from the cheat
  // engine.
  std::string oldname = cname, name;
  std::fprintf(conout, "Name [%s]: ", oldname.c_str());
  if (!GetLine(name)) return;

  uint32 na;
  int nv, nc, nt;
  // Nothing is stored until every question is answered, so a refused answer leaves the cheat
  // unchanged. For the compare value, -1 stands for none.
  if (!AskAddress(a, &na) || !AskDec("Value [%03d]: ", v, 0, 255, &nv) ||
      !AskDec("Compare [%3d]: ", compare, -1, 255, &nc) ||
      !AskDec("Type(0=Old Style, 1=Read Substitute) [%1d]: ", type, 0, 1, &nt)) {
    Refuse("Error modifying cheat.\n");
    return;
  }
  std::string en;
  std::fprintf(conout, "Enable [%s]: ", s ? "Y" : "N");
  // Input that ends here drops the whole edit, including the answers already accepted.
  if (!GetLine(en)) return;
  en = Trim(en);
  int ns = s;
  if (!en.empty()) ns = std::toupper(static_cast<unsigned char>(en[0])) == 'Y';

  // A blank name is passed as null instead of as an empty string; any other name goes in as typed,
  // with its outer spaces.
  if (!ZORVI_SetCheat(which, Trim(name).empty() ? nullptr : name.c_str(), static_cast<int32>(na),
                      nv, nc, ns, nt))
    std::fputs("Error modifying cheat.\n", conout);
}

static void ListCheats(void) {
  std::vector<std::string> rows;
  ZORVI_ListCheats(CollectCheat, &rows);
  // The row index doubles as the cheat number in the calls below, so CollectCheat must add exactly
  // one row per cheat, in list order.
  int which = ChooseRow(rows);
  if (which < 0) return;
  std::string line;
  std::fputs(" <(T)oggle status, (M)odify, or (D)elete this cheat.> ", conout);
  if (!GetLine(line)) return;
  line = Trim(line);
  // An empty answer becomes 0, which matches no case, so the cheat is left alone.
  switch (line.empty() ? 0 : std::toupper(static_cast<unsigned char>(line[0]))) {
    case 'T': {
      int s = ZORVI_ToggleCheat(which);
      if (s >= 0) std::fprintf(conout, "Cheat %d %sabled.\n", which + 1, s ? "en" : "dis");
      break;
    }
    case 'M': ModifyCheat(which); break;
    case 'D':
      std::fputs(ZORVI_DelCheat(which) ? "Cheat has been deleted.\n" : "Error deleting cheat!\n",
                 conout);
      break;
  }
}

static void AddCheat(void) { AddCheatParam(0, 0); }

// Shared by both code formats. The code is decoded only after the user confirms, so an invalid one
// is reported at that point.
static void AddCodeCheat(bool genie) {
  std::string name, code;
  if (!AskText("Name: ", name) || !AskText("Code: ", code)) return;
  code = Trim(code);
  std::fprintf(conout, "Add cheat \"%s\" for code \"%s\"?\n", name.c_str(), code.c_str());
  if (!Confirm(false)) return;
  uint16 a;
  uint8 v;
  // The Game Genie decoder isn't given type, so those cheats keep this value; the PAR decoder
  // receives its address and can change it.
  int c, type = CHEAT_SUBSTITUTE;
  int ok = genie ? ZORVI_DecodeGG(code.c_str(), &a, &v, &c)
                 : ZORVI_DecodePAR(code.c_str(), &a, &v, &c, &type);
  if (!ok) {
    std::fputs("Invalid Game Genie code.\n", conout);
    return;
  }
  std::fputs(
      ZORVI_AddCheat(name.c_str(), a, v, c, type) ? "Cheat added.\n" : "Error adding cheat.\n",
      conout);
}

static void AddGGCheat(void) { AddCodeCheat(true); }
static void AddPARCheat(void) { AddCodeCheat(false); }

// ---- RAM search ----

static void ResetSearch(void) {
  ZORVI_CheatSearchBegin();
  std::fputs("Done.\n", conout);
}

static void SetOriginalToCurrent(void) { ZORVI_CheatSearchSetCurrentAsOriginal(); }
static void UnhideExcluded(void) { ZORVI_CheatSearchShowExcluded(); }

// Parallel lists: rows[i] is the text shown for addrs[i]. CollectResult appends to both, so a row
// number from ChooseRow can index the addresses directly.
struct Results {
  std::vector<std::string> rows;
  std::vector<uint32> addrs;
};

static int CollectResult(uint32 a, uint8 last, uint8 current, void *data) {
  Results *r = static_cast<Results *>(data);
  char row[32];
  std::snprintf(row, sizeof row, "$%04x:%03d:%03d", a, last, current);
  r->rows.push_back(row);
  r->addrs.push_back(a);
  return 1;
}

static void ShowResults(void) {
  std::fprintf(conout, " %d results:\n", static_cast<int>(ZORVI_CheatSearchGetCount()));
  Results r;
  ZORVI_CheatSearchGet(CollectResult, &r);
  int which = ChooseRow(r.rows);
  // The chosen address becomes the default in the add dialog, where the user can still change it;
  // the value offered is 0.
  if (which >= 0) AddCheatParam(r.addrs[which], 0);
}

static void DoSearch(void) {
  static const char *const kFilters[] = {
      "O==V1 && C==V2", "O==V1 && |O-C|==V2", "|O-C|==V2",
      "O!=C",           "Value decreased",    "Value increased",
  };
  std::fputs("\nSearch Filter:\n", conout);
  for (int i = 0; i < 6; i++) std::fprintf(conout, "%d) %s\n", i + 1, kFilters[i]);
  // v1 and v2 start from the remembered values, so a filter that doesn't ask for one carries the
  // old value through.
  int sel, v1 = searchv1, v2 = searchv2;
  // The chain asks only for what the filter uses: 1 and 2 need V1 and V2, 3 needs V2 alone, and 4
  // to 6 need neither. sel is read only after the first AskDec has set it.
  if (!AskDec("\nSelection [%d]> ", searchkind + 1, 1, 6, &sel) ||
      (sel <= 2 && !AskDec("V1 [%03d]: ", searchv1, 0, 255, &v1)) ||
      (sel <= 3 && !AskDec("V2 [%03d]: ", searchv2, 0, 255, &v2))) {
    Refuse("Invalid command.\n");
    return;
  }
  // The menu counts from 1 and the search kinds from 0, so selection 3 is stored as kind 2.
  searchkind = sel - 1;
  searchv1 = v1;
  searchv2 = v2;
  ZORVI_CheatSearchEnd(searchkind, searchv1, searchv2);
  std::fputs("Search completed.\n", conout);
}

// ---- Menus ----

static const MENU NewCheatsMenu[] = {
    {"Add Cheat", {.func = AddCheat}, 1},
    {"Reset Search", {.func = ResetSearch}, 1},
    {"Do Search", {.func = DoSearch}, 1},
    {"Set Original to Current", {.func = SetOriginalToCurrent}, 1},
    {"Unhide Excluded", {.func = UnhideExcluded}, 1},
    {"Show Results", {.func = ShowResults}, 1},
    {"Add Game Genie Cheat", {.func = AddGGCheat}, 1},
    {"Add PAR Cheat", {.func = AddPARCheat}, 1},
    {nullptr, {.func = nullptr}, 0},
};

static const MENU MainMenu[] = {
    {"List Cheats", {.func = ListCheats}, 1},
    {"New Cheats...", {.menu = NewCheatsMenu}, 0},
    {nullptr, {.func = nullptr}, 0},
};

static void ShowMenu(const MENU *menu) {
  for (int i = 0; menu[i].text; i++) std::fprintf(conout, "%d) %s\n", i + 1, menu[i].text);
  std::fputs("D) Display Menu\nX) Return to Previous\n", conout);
}

// Runs one menu until X or the end of the input. A submenu is a nested call, so X there returns to
// the menu that opened it.
static void DoMenu(const MENU *menu) {
  int items = 0;
  while (menu[items].text) items++;
  ShowMenu(menu);
  std::string line;
  for (;;) {
    std::fputs("Command> ", conout);
    if (!GetLine(line)) return;
    line = Trim(line);
    int k;
    // Numbers are tried first; an empty line or a number outside 1 to items fails here and ends up
    // as an invalid command.
    if (ParseDec(line, 1, items, &k)) {
      const MENU &m = menu[k - 1];
      if (m.type)
        m.action.func();
      else
        DoMenu(m.action.menu);
      // Checked after each action, so when the input ends inside a function or submenu, every
      // enclosing menu returns in turn without prompting again.
      if (conended) return;
      // Only a submenu brings the list up again on return; after a function the user goes straight
      // back to the prompt.
      if (!m.type) ShowMenu(menu);
    } else if (line.size() == 1 && std::toupper(static_cast<unsigned char>(line[0])) == 'D') {
      ShowMenu(menu);
    } else if (line.size() == 1 && std::toupper(static_cast<unsigned char>(line[0])) == 'X') {
      return;
    } else {
      std::fputs("Invalid command.\n", conout);
    }
  }
}

// Since the streams are file-wide, one run must finish before another starts. The search kind and
// values aren't reset here and carry over to the next run.
void DoConsoleCheatConfigIO(FILE *in, FILE *out) {
  conin = in;
  conout = out;
  // Clears the mark left by a previous run that reached the end of its input; otherwise the first
  // action would close the menu.
  conended = false;
  DoMenu(MainMenu);
  // GetLine flushes only before reading, so text printed after the last read still has to be
  // pushed out while conout is this stream.
  std::fflush(conout);
  conin = stdin;
  conout = stdout;
}

void DoConsoleCheatConfig(void) { DoConsoleCheatConfigIO(stdin, stdout); }
