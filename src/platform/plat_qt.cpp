// The desktop layer on Qt 6 Widgets. Widgets only draw and forward what happens to the front
// end's handler as plain events; every decision is the front end's.
#include "plat.h"
#include "keys.h"
#include "plat_qt_image.h"
#include "xpicture_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QProxyStyle>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace plat {
namespace {

QApplication *app = nullptr;
int app_argc = 1;
char app_arg0[] = "zorvane";
char *app_argv[] = {app_arg0, nullptr};

EventHandler handler = nullptr;
volatile std::sig_atomic_t terminate_asked = 0;

void OnSignal(int) { terminate_asked = 1; }

const DialogHook *dialoghook = nullptr;

void Send(const Event &ev) {
  if (handler) handler(ev);
}

Key MapKey(int k) {
  switch (k) {
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Alt: return Key::Alt;
    case Qt::Key_ScrollLock: return Key::ScrollLock;
    default: break;
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (k - Qt::Key_F1));
  return Key::Other;
}

int ButtonBits(Qt::MouseButtons b) {
  return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
         ((b & Qt::MiddleButton) ? 4 : 0);
}

// The backing store's own image behind a painter, and where the painter's widget coordinates
// land in it: the picture is magnified straight into it, with no copy at the magnified size in
// between. Null where that is not plainly possible (another engine, a fractional or scaled
// device transform, a high-density screen, a shared image); the caller then draws through
// the painter.
QImage *BackingImage(QPainter &p, QPoint *offset) {
  QPaintEngine *e = p.paintEngine();
  if (!e || e->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice *d = e->paintDevice();
  if (!d || d->devType() != QInternal::Image) return nullptr;
  QImage *img = static_cast<QImage *>(d);
  const QImage::Format f = img->format();
  if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
       f != QImage::Format_ARGB32_Premultiplied) ||
      img->devicePixelRatio() != 1.0 || !img->isDetached())
    return nullptr;
  const QTransform m = p.deviceTransform();
  if (m.type() > QTransform::TxTranslate) return nullptr;
  const int dx = static_cast<int>(m.dx()), dy = static_cast<int>(m.dy());
  if (dx != m.dx() || dy != m.dy()) return nullptr;
  *offset = QPoint(dx, dy);
  return img;
}

// The client area: paints the last picture scaled over all of itself, black without one. A new
// picture in the same place repaints only the picture; the bars around it are painted when the
// place changes or the window system asks.
class Client : public QWidget {
 public:
  QImage image;        // the picture at its own size
  QImage indices;      // an 8-bit picture's indices, as CopyPicture last saw them
  QRect target, clip;  // where the image goes (empty: everywhere) and what it may cover
  bool mode = false;   // the image is a full-screen display mode, fitted to the client area

  // Where the image goes now: a display mode follows the client area's size.
  QRect Target() const {
    if (!mode || image.isNull()) return target;
    int r[4];
    FitPicture(image.width(), image.height(), width(), height(), r);
    return QRect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
  }
  // The part of the client area the picture covers; empty without a picture.
  QRect Shown() const {
    if (image.isNull()) return QRect();
    const QRect t = Target();
    QRect s = (t.isEmpty() ? rect() : t) & rect();
    if (!clip.isEmpty()) s &= clip;
    return s;
  }
  // A new picture (or none) whose pixels differ from the last one's in dirty (picture
  // coordinates): repaints what that changes on the screen.
  void Changed(const QRegion &dirty) {
    if (native) server.Dirty(dirty);
    const QRect s = Shown();
    QRect t = Target();
    if (t.isEmpty()) t = rect();
    if (s.isEmpty() || s != lastshown || t != lasttarget || size() != lastsize) {
      update();
      lastshown = s;
      lasttarget = t;
      lastsize = size();
      return;
    }
    const int iw = image.width(), ih = image.height();
    QRegion r;
    for (const QRect &d : dirty) {
      const int x0 = NearestFirst(d.left(), iw, t.width());
      const int x1 = NearestFirst(d.left() + d.width(), iw, t.width());
      const int y0 = NearestFirst(d.top(), ih, t.height());
      const int y1 = NearestFirst(d.top() + d.height(), ih, t.height());
      r += QRect(t.x() + x0, t.y() + y0, x1 - x0, y1 - y0);
    }
    r &= s;
    if (!r.isEmpty()) update(r);
  }
  explicit Client(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Painted by the X server: no painter of Qt's draws here.
  QPaintEngine *paintEngine() const override { return native ? nullptr : QWidget::paintEngine(); }

 protected:
  void paintEvent(QPaintEvent *e) override {
    const QRect shown = Shown();
    if (native) {
      QRect t = Target();
      if (t.isEmpty()) t = rect();
      if (server.Paint(static_cast<uint32_t>(winId()), image, t, shown, e->region())) return;
      // The server could not: painted by Qt from now on, all of it.
      native = false;
      setAttribute(Qt::WA_PaintOnScreen, false);
      update();
      return;
    }
    // On X the server magnifies the picture straight into a window of the client area's own,
    // made once the main window is on the screen: made before, it would have the window's
    // first size reported back late, as if the user had sized it.
    if (!tried && isVisible() && XPicture::Available()) {
      tried = native = true;
      QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);  // menu bar stays
      setAttribute(Qt::WA_NativeWindow);
      setAttribute(Qt::WA_PaintOnScreen);
      setAttribute(Qt::WA_NoSystemBackground);
      server.Dirty(QRegion(image.rect()));
      update();
      return;
    }
    QPainter p(this);
    for (const QRect &r : e->region().subtracted(shown)) p.fillRect(r, Qt::black);
    if (shown.isEmpty()) return;
    QRect t = Target();
    if (t.isEmpty()) t = rect();
    QPoint offset;
    QImage *direct = BackingImage(p, &offset);
    for (const QRect &r : e->region().intersected(shown)) {
      const QRect part = r.translated(-t.topLeft());
      if (direct) {
        ScalePicture(image, t.width(), t.height(), part, direct, r.topLeft() + offset, true);
        continue;
      }
      if (scaled.size() != r.size()) scaled = QImage(r.size(), QImage::Format_RGB32);
      ScalePicture(image, t.width(), t.height(), part, &scaled, QPoint(0, 0));
      p.drawImage(r.topLeft(), scaled);
    }
  }
  void mouseMoveEvent(QMouseEvent *e) override {
    Event ev{EventType::MouseMove};
    QPoint pt = e->position().toPoint();
    ev.x = pt.x();
    ev.y = pt.y();
    // A full-screen display mode: report the position in the mode's pixels, as a screen of
    // that mode would (the bars around the picture count as its nearest edge).
    const QRect target = Target();
    if (mode && !image.isNull() && !target.isEmpty()) {
      int x = std::clamp(pt.x() - target.x(), 0, target.width() - 1);
      int y = std::clamp(pt.y() - target.y(), 0, target.height() - 1);
      ev.x = x * image.width() / target.width();
      ev.y = y * image.height() / target.height();
    }
    Send(ev);
  }
  void mousePressEvent(QMouseEvent *e) override { Buttons(e); }
  void mouseReleaseEvent(QMouseEvent *e) override { Buttons(e); }

 private:
  QImage scaled;  // the magnified part, where it cannot go straight into the backing store
  bool native = false;  // painted by the X server through server
  bool tried = false;   // whether the server was asked to paint
  XPicture server;
  QRect lastshown, lasttarget;  // where the last picture went, in a client area of lastsize
  QSize lastsize;
  void Buttons(QMouseEvent *e) {
    Event ev{EventType::MouseButton};
    ev.buttons = ButtonBits(e->buttons());
    Send(ev);
  }
};

class Window : public QMainWindow {
 public:
  Client *client;
  QSize setsize;  // the last size the front end asked for
  bool wasmax = false;
  // The framed window as it was before full screen.
  QRect framedgeometry;
  Qt::WindowStates framedstate;
  bool infullscreen = false;

  void Key(QKeyEvent *e, bool down) {
    KeyEventToState(*e, down);
    if (!down) return;
    Event ev{EventType::KeyDown};
    ev.key = MapKey(e->key());
    ev.repeat = e->isAutoRepeat();
    ev.alt = (e->modifiers() & Qt::AltModifier) != 0;
    Send(ev);
  }

  Window() {
    client = new Client(this);
    setCentralWidget(client);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void closeEvent(QCloseEvent *e) override {
    // The front end decides whether the program ends; the window stays until it is destroyed.
    e->ignore();
    Send(Event{EventType::Close});
  }
  void keyPressEvent(QKeyEvent *e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent *e) override { Key(e, false); }
  // Key releases after this go elsewhere: none stays down.
  void focusOutEvent(QFocusEvent *e) override {
    QMainWindow::focusOutEvent(e);
    KeysLost();
  }
  void resizeEvent(QResizeEvent *e) override {
    QMainWindow::resizeEvent(e);
    if (e->size() == setsize || isMaximized() || isFullScreen()) return;
    Event ev{EventType::Resized};
    ev.width = e->size().width();
    ev.height = e->size().height();
    Send(ev);
  }
  void changeEvent(QEvent *e) override {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    bool m = isMaximized();
    if (m != wasmax) {
      wasmax = m;
      Send(Event{m ? EventType::Maximized : EventType::Restored});
    }
  }
  void dragEnterEvent(QDragEnterEvent *e) override {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent *e) override {
    Event ev{EventType::DropFiles};
    for (const QUrl &u : e->mimeData()->urls())
      if (u.isLocalFile()) ev.files.push_back(u.toLocalFile().toStdString());
    if (ev.files.empty()) return;
    e->acceptProposedAction();
    Send(ev);
  }
};

Window *win = nullptr;

// The menu bar's keyboard: its titles with their mnemonics, and whether it has the keys.
bool menukeys = true;
std::vector<std::pair<QAction *, QString>> titles;


// The menu bar's style, with Alt navigation only while the menu bar has the keys: otherwise a
// lone Alt's release moves the focus into the menu bar.
class MenuBarStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint h, const QStyleOption *o, const QWidget *w,
                QStyleHintReturn *r) const override {
    if (h == SH_MenuBar_AltKeyNavigation && !menukeys) return 0;
    return QProxyStyle::styleHint(h, o, w, r);
  }
};

// Also polled by a timer, so that a signal ends the modal loop of an open box or dialog too.
bool holdterminate = false;

void CheckTerminate() {
  if (!terminate_asked || holdterminate) return;
  terminate_asked = 0;
  Send(Event{EventType::Terminate});
  while (QWidget *m = QApplication::activeModalWidget()) {
    if (!m->close()) break;
  }
}
std::map<int, QAction *> actions;
std::map<int, QMenu *> submenus;
bool menushown = true;
std::map<int, std::unique_ptr<QTimer>> timers;
int nexttimer = 1;

void BuildMenu(const MenuEntry *m) {
  QMenuBar *bar = win->menuBar();
  std::vector<QMenu *> stack;
  for (; m->row != MenuRow::End || !stack.empty(); m++) {
    QMenu *cur = stack.empty() ? nullptr : stack.back();
    switch (m->row) {
      case MenuRow::Popup: {
        QMenu *pm = cur ? cur->addMenu(QString::fromUtf8(m->text)) : bar->addMenu(QString::fromUtf8(m->text));
        if (!cur) titles.emplace_back(pm->menuAction(), pm->menuAction()->text());
        QObject::connect(pm, &QMenu::aboutToShow, [] { Send(Event{EventType::MenuLoop}); });
        stack.push_back(pm);
        break;
      }
      case MenuRow::Submenu: {
        if (!cur) break;
        QMenu *sm = cur->addMenu(QString::fromUtf8(m->text));
        actions[m->id] = sm->menuAction();
        submenus[m->id] = sm;
        break;
      }
      case MenuRow::Separator:
        if (cur) cur->addSeparator();
        break;
      case MenuRow::Item: {
        if (!cur) break;
        QAction *a = cur->addAction(QString::fromUtf8(m->text));
        int id = m->id;
        QObject::connect(a, &QAction::triggered, [id] {
          Event ev{EventType::Command};
          ev.id = id;
          Send(ev);
        });
        actions[id] = a;
        break;
      }
      case MenuRow::End:
        stack.pop_back();
        break;
    }
  }
}

QString FilterText(const std::vector<FileFilter> &filters) {
  QStringList l;
  for (const FileFilter &f : filters) {
    QString pats = QString::fromUtf8(f.patterns);
    pats.replace(';', ' ');
    l << QString::fromUtf8(f.desc) + " (" + pats + ")";
  }
  return l.join(";;");
}

std::string RunFileDialog(const char *title, const std::vector<FileFilter> &filters,
                          const char *startdir, bool save, bool existingonly) {
  if (dialoghook && dialoghook->file) return dialoghook->file(title, save);
  QFileDialog d(win, QString::fromUtf8(title));
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setNameFilter(FilterText(filters));
  if (startdir && *startdir) d.setDirectory(QString::fromUtf8(startdir));
  d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(save ? QFileDialog::AnyFile
                     : (existingonly ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (d.exec() != QDialog::Accepted) return {};
  QStringList sel = d.selectedFiles();
  if (sel.isEmpty()) return {};
  return QDir::toNativeSeparators(sel.first()).toStdString();
}

}  // namespace

// Whether Qt will find a display. Qt ends the process when it cannot open one, so the X server
// is tried first through the X protocol library the platform plugin itself loads.
static bool DisplayUsable() {
  const char *qpa = getenv("QT_QPA_PLATFORM");
  const char *x = getenv("DISPLAY");
  const char *wl = getenv("WAYLAND_DISPLAY");
  bool wantx = qpa && *qpa ? strncmp(qpa, "xcb", 3) == 0 : !(wl && *wl);
  if (!wantx) return qpa && *qpa ? true : (wl && *wl);
  if (!x || !*x) return false;
  void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return true;  // cannot tell: leave it to Qt
  typedef void *(*Connect)(const char *, int *);
  typedef int (*HasError)(void *);
  typedef void (*Disconnect)(void *);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto haserror = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool ok = true;
  if (connect && haserror && disconnect) {
    void *c = connect(x, nullptr);
    ok = c && haserror(c) == 0;
    if (c) disconnect(c);
  }
  dlclose(xcb);
  return ok;
}

bool Init(int argc, char **argv) {
  if (app) return true;
  if (QCoreApplication::instance()) {
    app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app != nullptr;
  }
  (void)argc;
  (void)argv;
  // Qt ends the process when it finds no display: find out first, and let the caller report it.
  if (!DisplayUsable()) return false;
  // Qt keeps argc and argv for the life of the application; hand it a copy of our own so the
  // program's arguments stay the front end's to interpret.
  app = new QApplication(app_argc, app_argv);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGHUP, OnSignal);
  QTimer *signalpoll = new QTimer(app);
  QObject::connect(signalpoll, &QTimer::timeout, [] { CheckTerminate(); });
  signalpoll->start(100);
  QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
    Event ev{EventType::Activate};
    ev.active = (s == Qt::ApplicationActive) ? 1 : 0;
    if (!ev.active) KeysLost();
    Send(ev);
  });
  if (QScreen *s = app->primaryScreen())
    QObject::connect(s, &QScreen::geometryChanged, [] { Send(Event{EventType::DisplayChange}); });
  return true;
}

bool Ready() { return app != nullptr; }

void Pump() {
  if (!app) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  CheckTerminate();
}

void HoldTerminate(bool hold) { holdterminate = hold; }
bool TerminatePending() { return terminate_asked != 0; }

void SleepMs(unsigned ms) {
  if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else std::this_thread::yield();
}

uint64_t ClockTicks() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

uint64_t ClockFreq() { return 1000000000ull; }

uint64_t TickCountMs() { return ClockTicks() / 1000000ull; }

std::string ProgramFile() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return p.string();
}

bool CreateMainWindow(const char *title, int clientw, int clienth, const MenuEntry *menu,
                      EventHandler h) {
  if (!app || win) return false;
  handler = h;
  win = new Window();
  win->setWindowTitle(QString::fromUtf8(title));
  if (menu) BuildMenu(menu);
  menushown = true;
  QStyle *style = new MenuBarStyle;
  style->setParent(win->menuBar());
  win->menuBar()->setStyle(style);
  win->client->setMinimumSize(1, 1);
  SetOuterSize(clientw, clienth + MenuBarHeight());
  return true;
}

void DestroyMainWindow() {
  if (!win) return;
  timers.clear();
  actions.clear();
  submenus.clear();
  titles.clear();
  menukeys = true;
  delete win;
  win = nullptr;
  handler = nullptr;
  Pump();
}

bool HasMainWindow() { return win != nullptr; }

void SetOuterSize(int w, int h) {
  if (!win) return;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  win->setsize = QSize(w, h);
  win->resize(w, h);
}

void GetOuterSize(int *w, int *h) {
  *w = win ? win->width() : 0;
  *h = win ? win->height() : 0;
}

void GetClientSize(int *w, int *h) {
  *w = win ? win->client->width() : 0;
  *h = win ? win->client->height() : 0;
}

int MenuBarHeight() {
  if (!win || !menushown) return 0;
  return win->menuBar()->sizeHint().height();
}

bool ClientOrigin(int *x, int *y) {
  if (!win) return false;
  QPoint p = win->client->mapToGlobal(QPoint(0, 0));
  *x = p.x();
  *y = p.y();
  return true;
}

void ShowNormal() {
  if (!win) return;
  win->showNormal();
}

void ShowMaximized() {
  if (win) win->showMaximized();
}

bool IsMaximized() { return win && win->isMaximized(); }

void SetFullScreenStyle(bool fs) {
  if (!win) return;
  if (fs) {
    if (!win->infullscreen) {
      win->framedgeometry = win->geometry();
      win->framedstate = win->windowState() & ~Qt::WindowFullScreen;
      win->infullscreen = true;
    }
    win->menuBar()->setVisible(false);
    win->showFullScreen();
    // Without a window manager the full-screen state alone does not size the window.
    if (QScreen *s = win->screen()) win->setGeometry(s->geometry());
  } else {
    win->menuBar()->setVisible(menushown);
    if (!win->infullscreen) return;
    win->infullscreen = false;
    win->setWindowState(win->framedstate);
    if (!(win->framedstate & Qt::WindowMaximized)) {
      win->setsize = win->framedgeometry.size();  // given back, not sized by the user
      win->setGeometry(win->framedgeometry);
    }
    win->show();
  }
}

void SetCursorVisible(bool show) {
  if (!win) return;
  win->client->setCursor(show ? Qt::ArrowCursor : Qt::BlankCursor);
}

void SetMenuShown(bool shown) {
  menushown = shown;
  if (win) win->menuBar()->setVisible(shown);
}

bool MenuShown() { return menushown; }

void SetMenuKeys(bool on) {
  if (on == menukeys) return;
  menukeys = on;
  // Titles without their '&' have no mnemonic shortcut: Alt and a letter reach the window.
  for (auto &t : titles) {
    QString text;
    for (qsizetype i = 0; i < t.second.size(); i++) {
      if (on || t.second[i] != '&') text += t.second[i];
      else if (i + 1 < t.second.size() && t.second[i + 1] == '&') text += t.second[++i];
    }
    t.first->setText(text);
  }
}

bool MenuKeys() { return menukeys; }

void EnableItem(int id, bool enabled) {
  auto it = actions.find(id);
  if (it != actions.end()) it->second->setEnabled(enabled);
}

void CheckItem(int id, bool checked) {
  auto it = actions.find(id);
  if (it == actions.end()) return;
  it->second->setCheckable(true);
  it->second->setChecked(checked);
}

void SetItemText(int id, const char *text) {
  auto it = actions.find(id);
  if (it != actions.end()) it->second->setText(QString::fromUtf8(text));
}

void ClearSubmenu(int parentid) {
  auto it = submenus.find(parentid);
  if (it == submenus.end()) return;
  for (QAction *a : it->second->actions()) {
    for (auto i = actions.begin(); i != actions.end();) {
      if (i->second == a) i = actions.erase(i);
      else ++i;
    }
  }
  it->second->clear();
}

void AppendSubmenuItem(int parentid, int cmd, const std::string &text) {
  auto it = submenus.find(parentid);
  if (it == submenus.end()) return;
  QAction *a = it->second->addAction(QString::fromStdString(text));
  QObject::connect(a, &QAction::triggered, [cmd] {
    Event ev{EventType::Command};
    ev.id = cmd;
    Send(ev);
  });
  actions[cmd] = a;
}

bool ItemEnabled(int id) {
  auto it = actions.find(id);
  return it != actions.end() && it->second->isEnabled();
}

bool ItemChecked(int id) {
  auto it = actions.find(id);
  return it != actions.end() && it->second->isChecked();
}

std::string ItemText(int id) {
  auto it = actions.find(id);
  return it == actions.end() ? std::string() : it->second->text().toStdString();
}

void PresentFrame(const uint32_t *pixels, int w, int h) {
  if (!win || w <= 0 || h <= 0) return;
  win->client->target = win->client->clip = QRect();
  win->client->mode = false;
  const QImage img(reinterpret_cast<const uchar *>(pixels), w, h, w * 4, QImage::Format_RGB32);
  win->client->Changed(CopyPicture(img, &win->client->image, &win->client->indices));
}

void FitPicture(int w, int h, int areaw, int areah, int r[4]) {
  r[0] = r[1] = r[2] = r[3] = 0;
  if (w <= 0 || h <= 0 || areaw <= 0 || areah <= 0) return;
  int64_t pw, ph;
  const int whole = std::min(areaw / w, areah / h);
  if (whole >= 1) {
    pw = int64_t(w) * whole;
    ph = int64_t(h) * whole;
  } else if (int64_t(areaw) * h <= int64_t(areah) * w) {  // the width limits
    pw = areaw;
    ph = std::max<int64_t>(1, int64_t(h) * areaw / w);
  } else {
    ph = areah;
    pw = std::max<int64_t>(1, int64_t(w) * areah / h);
  }
  r[0] = static_cast<int>((areaw - pw) / 2);
  r[1] = static_cast<int>((areah - ph) / 2);
  r[2] = r[0] + static_cast<int>(pw);
  r[3] = r[1] + static_cast<int>(ph);
}

bool PictureRect(int r[4]) {
  if (!win || win->client->image.isNull()) return false;
  QRect t = win->client->Target();
  if (t.isEmpty()) t = win->client->rect();
  r[0] = t.left();
  r[1] = t.top();
  r[2] = t.left() + t.width();
  r[3] = t.top() + t.height();
  return true;
}

// A copy of its own: img may wrap a surface's memory, which goes away with the surface.
static void Show(const QImage &img, const QRect &target, const QRect &clip, bool mode) {
  Client *c = win->client;
  c->target = target;
  c->clip = clip;
  c->mode = mode;
  c->Changed(CopyPicture(img, &c->image, &c->indices));
}

void PresentMode(const QImage &img) {
  if (!win || img.isNull()) return;
  Show(img, QRect(), QRect(), true);
}

void PresentImage(const QImage &img, const QRect &target, const QRect &clip) {
  if (!win || img.isNull()) return;
  Show(img, target, clip, false);
}

bool ClientArea(QRect *r) {
  if (!win) return false;
  *r = win->client->rect();
  return true;
}

void ClearFrame() {
  if (!win) return;
  win->client->image = QImage();
  win->client->Changed(QRegion());
}

std::vector<uint32_t> LastFrame(int *w, int *h) {
  *w = *h = 0;
  if (!win || win->client->image.isNull()) return {};
  const QImage &img = win->client->image;
  *w = img.width();
  *h = img.height();
  std::vector<uint32_t> out(static_cast<size_t>(*w) * *h);
  for (int y = 0; y < *h; y++) {
    const uint32_t *src = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
    for (int x = 0; x < *w; x++) out[static_cast<size_t>(y) * *w + x] = src[x] & 0xFFFFFF;
  }
  return out;
}

Answer MessageBox(BoxKind kind, const char *text, const char *caption, bool owned) {
  if (dialoghook && dialoghook->box) return dialoghook->box(kind, text, caption);
  if (!app) return kind == BoxKind::Question ? Answer::No : Answer::Ok;
  QMessageBox box(owned ? win : nullptr);
  box.setWindowTitle(QString::fromUtf8(caption));
  box.setText(QString::fromUtf8(text));
  switch (kind) {
    case BoxKind::Error:
      box.setIcon(QMessageBox::Critical);
      box.setStandardButtons(QMessageBox::Ok);
      box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
      break;
    case BoxKind::Question:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case BoxKind::Info:
      box.setIcon(QMessageBox::NoIcon);
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  box.show();
  box.raise();
  box.activateWindow();
  int r = box.exec();
  if (kind == BoxKind::Question) return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
  return Answer::Ok;
}

std::string OpenFileDialog(const char *title, const std::vector<FileFilter> &filters,
                           const char *startdir, bool existingonly) {
  return RunFileDialog(title, filters, startdir, false, existingonly);
}

std::string SaveFileDialog(const char *title, const std::vector<FileFilter> &filters,
                           const char *startdir) {
  return RunFileDialog(title, filters, startdir, true, false);
}

std::string BrowseFolder(const char *title, const char *startdir) {
  if (dialoghook && dialoghook->file) return dialoghook->file(title, false);
  QString d = QFileDialog::getExistingDirectory(win, QString::fromUtf8(title),
                                                QString::fromUtf8(startdir ? startdir : ""),
                                                QFileDialog::ShowDirsOnly |
                                                    QFileDialog::DontUseNativeDialog);
  return QDir::toNativeSeparators(d).toStdString();
}

void SetDialogHook(const DialogHook *hook) { dialoghook = hook; }

int StartTimer(int ms, void (*fn)(int id)) {
  if (!app || !fn) return 0;
  int id = nexttimer++;
  auto t = std::make_unique<QTimer>();
  QObject::connect(t.get(), &QTimer::timeout, [fn, id] { fn(id); });
  t->start(ms);
  timers[id] = std::move(t);
  return id;
}

void KillTimer(int id) {
  auto it = timers.find(id);
  if (it == timers.end()) return;
  // It may be the timer whose call is running now: let Qt delete it afterwards.
  it->second->stop();
  it->second.release()->deleteLater();
  timers.erase(it);
}

}  // namespace plat
