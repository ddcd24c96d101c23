// Shared helpers of the front end's tests: a scratch folder, a recorder that answers message
// boxes and file dialogs, and a reset of the settings.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "plat.h"

class QMainWindow;

namespace fronttest {

struct Box {
  plat::BoxKind kind;
  std::string text, caption;
};
extern std::vector<Box> boxes;
extern std::deque<plat::Answer> answers;      // answers to questions, in order (then No)
extern std::deque<std::string> files;         // names the file dialogs return (then none)
extern std::vector<std::string> filetitles;   // the titles of the file dialogs shown

// Installs the recorder with empty lists.
void HookDialogs();
// A new empty folder; its XDG folders are pointed into it too.
std::string ScratchDir();
std::string ReadFile(const std::string &fn);
void WriteFile(const std::string &fn, const std::string &bytes);
// The program's main window among the top-level widgets; null when there is none.
QMainWindow *MainWindow();
// Settings to their defaults and the run state to how a start finds it.
void ResetFront();
// The core started, once for the whole test program.
void InitCore();
// Runs n frames of the loaded game; the sample count of the last one.
int Frames(int n);

}  // namespace fronttest
