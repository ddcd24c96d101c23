// The cheat dialog: the RAM search with its candidates on the left, the game's cheats on the
// right with add, update, delete, toggle and Game Genie codes. Modal.
#pragma once
#include <string>

enum {
  CH_CANDIDATES = 108, CH_V1 = 110, CH_V2 = 111, CH_KIND0 = 115,  // kinds 0-5: 115-120
  CH_SEARCH = 113, CH_RESET = 112, CH_UNHIDE = 107, CH_SETORIG = 114,
  CH_LIST = 300, CH_NAME = 200, CH_ADDR = 201, CH_VALUE = 202, CH_COMPARE = 203, CH_SUBST = 204,
  CH_ADD = 250, CH_UPDATE = 251, CH_DELETE = 252, CH_ADDGG = 253, CH_CLOSE = 106,
};

// The menu command: the dialog, or a message when there is no game or it is an NSF.
void ConfigAddCheat(void);

// The fields as the dialog checks them: 1 and the number when the text is one, else 0.
// A byte: up to 3 decimal digits, 0-255. An address: up to 4 hexadecimal digits (more are cut
// to the first four). A compare value: empty for none (-1), else a byte.
int ParseByteField(const std::string &text, int *v);
int ParseAddressField(const std::string &text, int *a);
int ParseCompareField(const std::string &text, int *c);
