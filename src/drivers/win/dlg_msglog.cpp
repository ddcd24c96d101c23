// The message log window.
#include "dlg_msglog.h"

#include <string>

#include "form.h"
#include "msglog.h"
#include "soundout.h"

using plat::Ctl;
using plat::FormEv;

static int logwin;

// The text control breaks lines at line feeds alone.
static void ShowLog(void) {
  if (!logwin) return;
  std::string v = LogView(), shown;
  shown.reserve(v.size());
  for (size_t i = 0; i < v.size(); i++)
    if (!(v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n')) shown += v[i];
  plat::SetText(logwin, LOG_TEXT, shown);
}

static void LogCon(int f, int id, FormEv ev) {
  if (ev == FormEv::Closed) {
    logwin = 0;
    SetLogListener(nullptr);
  } else if (ev == FormEv::Clicked && id == LOG_CLOSE) {
    plat::CloseForm(f);
  }
}

static void LogInit(int f) {
  logwin = f;
  ShowLog();
}

void MakeLogWindow(void) {
  if (logwin) {
    plat::RaiseForm(logwin);
    return;
  }
  static const std::vector<plat::FormItem> form = {
      {Ctl::Log, LOG_TEXT, nullptr},
      {Ctl::Default, LOG_CLOSE, "Close"},
  };
  StopSound();
  logwin = plat::OpenForm("Message Log", form, LogCon, LogInit);
  if (logwin) SetLogListener(ShowLog);
}

int LogWindow(void) { return logwin; }
