// The network console window on Qt Widgets.
#include "netwin.h"
#include "plat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

namespace plat {

namespace {

// Builds one top-level Qt window and connects it to the front end through three function pointers.
// OpenNetWindow creates the controls and names each after its id; the setters and getters find
// them again by that name and do nothing, or return an empty result, while no window is open. User
// actions reach the front end through Call, which counts the calls under way so that
// CloseNetWindow knows whether it may delete the window at once. PumpNetWindowOnly runs the event
// loop with a filter that drops input meant for other windows.
void OnClosed();

class NetWindow : public QWidget {
 public:
  // The window has no parent, so nothing but CloseNetWindow deletes it. The calls are copied, so
  // the caller's struct need not outlive OpenNetWindow.
  explicit NetWindow(const NetWindowCalls &c) : QWidget(nullptr, Qt::Window), calls(c) {}
  NetWindowCalls calls;
  bool closing = false;  // the window is on its way out: no more calls

 protected:
  void closeEvent(QCloseEvent *e) override {
    // The front end decides; it destroys the window through CloseNetWindow.
    e->ignore();
    if (!closing) OnClosed();
  }
  void keyPressEvent(QKeyEvent *e) override {
    // Escape takes the same way as the title bar's close button, through closeEvent, so the front
    // end is asked here too.
    if (e->key() == Qt::Key_Escape) close();
    else QWidget::keyPressEvent(e);
  }
};

// A QPointer turns null by itself if the window is destroyed.
QPointer<NetWindow> win;
int incall = 0;  // calls into the front end under way (the window may not be deleted in them)

template <typename F>
void Call(F f) {
  // A null function pointer is allowed and simply means that the front end is not told.
  if (!win || win->closing || !f) return;
  incall++;
  f();
  incall--;
}

QWidget *Control(int id) {
  if (!win) return nullptr;
  // The search goes down through nested widgets, so fields inside the settings group are found as
  // well. An unknown id gives null.
  return win->findChild<QWidget *>(QString("ctl%1").arg(id));
}

// Names the widget for Control, so NET_PORT becomes ctl201. The cast is unchecked: T has to be the
// type the widget was created with.
template <typename T>
T *Named(QWidget *w, int id) {
  w->setObjectName(QString("ctl%1").arg(id));
  return static_cast<T *>(w);
}

void OnClosed() {
  if (win) Call(win->calls.closed);
}

void Button() {
  if (win) Call(win->calls.button);
}

// Holds back the user's input to every window but the console while a frame waits.
class InputGate : public QObject {
 protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::Close:
      case QEvent::Drop: {
        QWidget *w = qobject_cast<QWidget *>(o);
        if (w && win && w->window() == win) return false;
        // Qt hands input to the native window first and to a widget after that, so the console has
        // to be let through in both forms.
        if (QWindow *qw = qobject_cast<QWindow *>(o)) {
          if (win && win->windowHandle() == qw) return false;
        }
        // Swallowing the event is not enough for a close request: it has to be refused too, or the
        // window would count as agreeing to close.
        if (e->type() == QEvent::Close) e->ignore();
        return true;
      }
      default: return false;
    }
  }
};

}  // namespace

bool OpenNetWindow(const char *title, const NetWindowCalls &calls) {
  if (!QApplication::instance() || win) return false;
  NetWindow *w = new NetWindow(calls);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->setWindowTitle(title);

  auto *console = Named<QPlainTextEdit>(new QPlainTextEdit, NET_CONSOLE);
  console->setReadOnly(true);
  console->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  console->setMinimumSize(360, 200);
  auto *chat = Named<QPlainTextEdit>(new QPlainTextEdit, NET_CHAT);
  chat->setTabChangesFocus(true);
  chat->setFixedHeight(chat->fontMetrics().lineSpacing() * 2 + 12);
  chat->setPlaceholderText("Chat: type a line and press Enter");

  auto *group = Named<QGroupBox>(new QGroupBox("Settings"), NET_SETTINGS);
  auto *form = new QFormLayout(group);
  auto *host = Named<QLineEdit>(new QLineEdit, NET_HOST);
  auto *port = Named<QLineEdit>(new QLineEdit, NET_PORT);
  port->setMaximumWidth(port->fontMetrics().horizontalAdvance("0000000") + 16);
  auto *hostrow = new QHBoxLayout;
  hostrow->addWidget(host, 1);
  hostrow->addWidget(new QLabel(":"));
  hostrow->addWidget(port);
  auto *players = Named<QComboBox>(new QComboBox, NET_PLAYERS);
  auto *nick = Named<QLineEdit>(new QLineEdit, NET_NICK);
  auto *key = Named<QLineEdit>(new QLineEdit, NET_GAMEKEY);
  auto *pass = Named<QLineEdit>(new QLineEdit, NET_PASSWORD);
  pass->setEchoMode(QLineEdit::Password);
  // Enter triggers a default button only inside a QDialog, and this is a plain QWidget, so each
  // field is connected to the button's action itself.
  for (QLineEdit *e : {host, port, nick, key, pass}) {
    e->setMaxLength(255);
    QObject::connect(e, &QLineEdit::returnPressed, [] { Button(); });
  }
  form->addRow("Remote Host:", hostrow);
  form->addRow("Local Players:", players);
  form->addRow("Nickname:", nick);
  form->addRow("Game Key:", key);
  form->addRow("Password:", pass);

  auto *connect = Named<QPushButton>(new QPushButton("Connect"), NET_CONNECT);
  connect->setDefault(true);
  connect->setAutoDefault(true);
  QObject::connect(connect, &QPushButton::clicked, [] { Button(); });

  auto *side = new QVBoxLayout;
  side->addWidget(group);
  side->addStretch(1);
  side->addWidget(connect, 0, Qt::AlignRight);
  auto *grid = new QGridLayout(w);
  grid->addWidget(console, 0, 0);
  grid->addWidget(chat, 1, 0);
  // Starts at row 0, column 1 and spans two rows, beside both the console and the chat line. The
  // stretches below give spare room to the console.
  grid->addLayout(side, 0, 1, 2, 1);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);

  // Text set through SetNetText signals here as well, so a handler that changes the chat line can
  // be called again from within itself.
  QObject::connect(chat, &QPlainTextEdit::textChanged, [] {
    if (win) Call(win->calls.chatchanged);
  });
  // Set once everything is built: until then Call sees no window, and nothing done during
  // construction reaches the front end.
  win = w;
  w->show();
  chat->setFocus();
  return true;
}

void CloseNetWindow() {
  if (!win) return;
  // Comes first so that events set off by hiding or deleting the window make no more calls.
  win->closing = true;
  win->hide();
  // Inside a call the window's own code is still on the stack, so deletion waits for the event
  // loop. Clearing win lets a new window be opened meanwhile.
  if (incall) win->deleteLater();
  else delete win.data();
  win = nullptr;
}

bool NetWindowOpen() { return !win.isNull(); }

void SetNetText(int id, const std::string &text) {
  QWidget *c = Control(id);
  const QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  if (auto *p = qobject_cast<QPlainTextEdit *>(c)) {
    p->setPlainText(t);
    // Replacing the text puts the view back at the top.
    if (id == NET_CONSOLE) p->verticalScrollBar()->setValue(p->verticalScrollBar()->maximum());
  } else if (auto *l = qobject_cast<QLineEdit *>(c)) {
    l->setText(t);
  } else if (auto *b = qobject_cast<QPushButton *>(c)) {
    b->setText(t);
  }
}

std::string NetText(int id) {
  QWidget *c = Control(id);
  QString t;
  if (auto *p = qobject_cast<QPlainTextEdit *>(c)) t = p->toPlainText();
  else if (auto *l = qobject_cast<QLineEdit *>(c)) t = l->text();
  else if (auto *b = qobject_cast<QPushButton *>(c)) t = b->text();
  return t.toStdString();
}

void SetNetChoices(int id, const std::vector<std::string> &choices, int selected) {
  auto *box = qobject_cast<QComboBox *>(Control(id));
  if (!box) return;
  box->clear();
  for (const std::string &s : choices) box->addItem(QString::fromStdString(s));
  // Needed even for no selection, because a box selects its first entry when filled. With three
  // choices, 2 picks the last and 3 gives -1.
  box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : -1);
}

int NetChoice(int id) {
  auto *box = qobject_cast<QComboBox *>(Control(id));
  return box ? box->currentIndex() : -1;
}

void EnableNetControl(int id, bool on) {
  if (QWidget *c = Control(id)) c->setEnabled(on);
}

// Also false when the enclosing group is disabled: switching off NET_SETTINGS makes NET_HOST
// report false.
bool NetControlEnabled(int id) {
  QWidget *c = Control(id);
  return c && c->isEnabled();
}

void PumpNetWindowOnly() {
  if (!QApplication::instance()) return;
  static InputGate *gate = new InputGate;
  // Installed on the application object, the filter sees events for every window; it is taken off
  // again once the pending events are handled.
  QApplication::instance()->installEventFilter(gate);
  HoldTerminate(true);  // the game is in the middle of a frame
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  HoldTerminate(false);
  QApplication::instance()->removeEventFilter(gate);
}

}  // namespace plat
