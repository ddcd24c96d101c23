// Forms on Qt Widgets: a QDialog built from the item list, every control found again by id.
// Setters never report to the handler; only the user's acts (or the User* calls) do.
#include "form.h"
#include "keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <map>

namespace plat {
namespace {

// Builds dialogs from a list of control descriptions and lets callers work on them by form handle
// and control id, with no Qt type in between. Build creates the window, connects the signals of
// its interactive controls to Send and enters it in the forms map. Setters and getters look the
// control up at each call, so a closed form or unknown id gives a no-op or a default result.
// RunForm blocks and deletes its dialog itself; OpenForm returns at once and leaves deletion to
// Finish, where the close box, Escape and CloseForm all end.
void (*formhook)(int, const char *) = nullptr;

class FormDialog;
// Open forms by handle. The map does not own the dialogs; an entry goes when its form finishes or
// is destroyed, so a stale handle finds nothing.
std::map<int, FormDialog *> forms;
// Counts up from 1 and is not reused, which leaves 0 free as OpenForm's failure result.
int nextform = 1;

class FormDialog : public QDialog {
 public:
  int handle;
  FormHandler handler;
  // Holds the control itself, not the box that Labelled may wrap around it, so casts to the
  // control's own class work.
  std::map<int, QWidget *> ctls;
  void (*keyfn)(int, int) = nullptr;
  bool closing = false;

  FormDialog(int h, FormHandler fn) : handle(h), handler(fn) {}
  // Also covers a dialog deleted by its parent window without passing through Finish: the filter
  // and map entry still go, but no Closed is sent.
  ~FormDialog() override {
    if (keyfn) qApp->removeEventFilter(this);
    auto it = forms.find(handle);
    if (it != forms.end() && it->second == this) forms.erase(it);
  }

  void Send(int id, FormEv ev) {
    if (handler) handler(handle, id, ev);
  }
  // The one way a form closes. Closed is sent while the handle is still in the map, so the handler
  // can read the controls one last time; after that Find returns null.
  void Finish() {
    if (closing) return;
    // Set before the handler runs, since a handler that calls CloseForm on Closed would otherwise
    // come back here and be told again.
    closing = true;
    if (keyfn) qApp->removeEventFilter(this);
    keyfn = nullptr;
    Send(0, FormEv::Closed);
    forms.erase(handle);
    hide();
    // Finish may be running inside a signal of one of the form's own controls, so a modeless form
    // is deleted later, from the event loop. A modal one just ends its exec and RunForm deletes
    // it.
    if (!isModal()) deleteLater();
    else done(0);
  }

 protected:
  void closeEvent(QCloseEvent *e) override {
    // Qt must not close the window on its own; Finish hides it and settles its lifetime.
    e->ignore();
    Finish();
  }
  void reject() override { Finish(); }
  // A wait for keys takes every key of the form and its controls, Tab and the shortcuts
  // included; auto-repeats are not new presses.
  bool eventFilter(QObject *o, QEvent *e) override {
    // The filter sits on the application and sees the events of every object, so whatever is not a
    // widget of this form is passed on untouched.
    if (!keyfn || !o->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(o);
    if (w != this && !isAncestorOf(w)) return false;
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress, handled below,
    // instead of triggering a shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
      e->accept();
      return true;
    }
    if (e->type() == QEvent::KeyPress) {
      auto *k = static_cast<QKeyEvent *>(e);
      if (!k->isAutoRepeat())
        if (int code = KeyCodeOfEvent(*k)) keyfn(handle, code);
      // Swallowed even when it is a repeat or has no key code, so it cannot reach a control.
      return true;
    }
    return e->type() == QEvent::KeyRelease;
  }
};

FormDialog *Find(int form) {
  auto it = forms.find(form);
  return it == forms.end() ? nullptr : it->second;
}

QWidget *Ctl_(int form, int id) {
  FormDialog *d = Find(form);
  if (!d) return nullptr;
  auto it = d->ctls.find(id);
  return it == d->ctls.end() ? nullptr : it->second;
}

// Null for an unknown form, an unknown id or a control of another class; callers need just this
// one test.
template <class T> T *As(int form, int id) { return qobject_cast<T *>(Ctl_(form, id)); }

// A label beside its control, its mnemonic moving the focus there.
QWidget *Labelled(const char *text, QWidget *w, QWidget *parent) {
  if (!text || !*text) return w;
  auto *box = new QWidget(parent);
  auto *l = new QHBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  auto *lab = new QLabel(QString::fromUtf8(text), box);
  lab->setBuddy(w);
  l->addWidget(lab);
  l->addWidget(w, 1);
  return box;
}

// Two parallel stacks track where the next item goes: its layout and its parent widget. Group,
// Row, Check, EndRow, EndGroup takes the depth from 1 to 2, 3, 2 and back to 1. The form enters
// the map only once all controls exist.
FormDialog *Build(const char *caption, const std::vector<FormItem> &items, FormHandler fn) {
  int h = nextform++;
  auto *d = new FormDialog(h, fn);
  d->setWindowTitle(QString::fromUtf8(caption));
  d->setObjectName(QString::fromUtf8(caption));
  std::vector<QBoxLayout *> stack{new QVBoxLayout(d)};
  std::vector<QWidget *> parents{d};
  for (const FormItem &it : items) {
    QBoxLayout *lay = stack.back();
    QWidget *par = parents.back();
    QString text = QString::fromUtf8(it.text ? it.text : "");
    QWidget *w = nullptr, *shown = nullptr;
    switch (it.kind) {
      case Ctl::Group: {
        auto *g = new QGroupBox(text, par);
        lay->addWidget(g);
        stack.push_back(new QVBoxLayout(g));
        parents.push_back(g);
        if (it.id) d->ctls[it.id] = g;
        continue;
      }
      case Ctl::Row: {
        auto *r = new QHBoxLayout();
        lay->addLayout(r);
        stack.push_back(r);
        // A layout is no widget, so the row repeats the surrounding parent. Radio buttons exclude
        // each other by common parent, and those in different rows of one group therefore still
        // do.
        parents.push_back(par);
        continue;
      }
      case Ctl::EndGroup:
      case Ctl::EndRow:
        // The bottom entry is the dialog's own layout and stays, so a surplus end marker is
        // ignored.
        if (stack.size() > 1) {
          stack.pop_back();
          parents.pop_back();
        }
        continue;
      case Ctl::Label: {
        auto *l = new QLabel(text, par);
        l->setWordWrap(true);
        w = shown = l;
        break;
      }
      case Ctl::Check: {
        auto *c = new QCheckBox(text, par);
        QObject::connect(c, &QCheckBox::clicked, d, [d, id = it.id] { d->Send(id, FormEv::Clicked); });
        w = shown = c;
        break;
      }
      case Ctl::Radio: {
        auto *r = new QRadioButton(text, par);
        QObject::connect(r, &QRadioButton::clicked, d, [d, id = it.id] { d->Send(id, FormEv::Clicked); });
        w = shown = r;
        break;
      }
      case Ctl::Button:
      case Ctl::Default: {
        auto *b = new QPushButton(text, par);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one that was not declared Default.
        b->setAutoDefault(false);
        if (it.kind == Ctl::Default) b->setDefault(true);
        QObject::connect(b, &QPushButton::clicked, d, [d, id = it.id] { d->Send(id, FormEv::Clicked); });
        w = shown = b;
        break;
      }
      case Ctl::Combo: {
        auto *c = new QComboBox(par);
        QObject::connect(c, &QComboBox::activated, d, [d, id = it.id] { d->Send(id, FormEv::Changed); });
        w = c;
        shown = Labelled(it.text, c, par);
        break;
      }
      case Ctl::Edit: {
        auto *e = new QLineEdit(par);
        if (it.lo > 0) e->setMaxLength(it.lo);
        QObject::connect(e, &QLineEdit::textEdited, d, [d, id = it.id] { d->Send(id, FormEv::Changed); });
        w = e;
        shown = Labelled(it.text, e, par);
        break;
      }
      case Ctl::Slider:
      case Ctl::VSlider: {
        auto *s = new QSlider(it.kind == Ctl::Slider ? Qt::Horizontal : Qt::Vertical, par);
        // Done before the signal is connected: with lo 5 the value moves from 0 to 5 here, and the
        // handler must not see that as a change.
        s->setRange(it.lo, it.hi);
        if (it.step > 0) {
          s->setTickInterval(it.step);
          s->setTickPosition(QSlider::TicksBelow);
        }
        if (it.kind == Ctl::VSlider) s->setInvertedAppearance(true);  // position 0 at the top
        QObject::connect(s, &QSlider::valueChanged, d, [d, id = it.id] { d->Send(id, FormEv::Changed); });
        w = s;
        shown = Labelled(it.text, s, par);
        break;
      }
      case Ctl::List: {
        auto *l = new QListWidget(par);
        // Selection, not the current row: the focus alone moves the current row to the top.
        QObject::connect(l, &QListWidget::itemSelectionChanged, d, [d, id = it.id] { d->Send(id, FormEv::Changed); });
        QObject::connect(l, &QListWidget::itemActivated, d, [d, id = it.id] { d->Send(id, FormEv::Activated); });
        w = l;
        if (it.text && *it.text) {
          auto *box = new QWidget(par);
          auto *v = new QVBoxLayout(box);
          v->setContentsMargins(0, 0, 0, 0);
          auto *lab = new QLabel(text, box);
          lab->setBuddy(l);
          v->addWidget(lab);
          v->addWidget(l, 1);
          shown = box;
        } else {
          shown = l;
        }
        break;
      }
      case Ctl::Log: {
        auto *t = new QPlainTextEdit(par);
        t->setReadOnly(true);
        t->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        t->setMinimumSize(480, 320);
        w = shown = t;
        break;
      }
    }
    w->setObjectName(QString("ctl%1").arg(it.id));
    // Id 0 is for items nobody addresses, and Closed is reported with it. If an id occurs twice,
    // the later control takes it.
    if (it.id) d->ctls[it.id] = w;
    lay->addWidget(shown);
  }
  forms[h] = d;
  return d;
}

}  // namespace

void RunForm(const char *caption, const std::vector<FormItem> &items, FormHandler handler,
             void (*init)(int form)) {
  FormDialog *d = Build(caption, items, handler);
  int h = d->handle;
  // Owned by the main window: shown over it, centred on it.
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow *>(w)) {
      // Changing the parent resets the window flags, so they are passed again with Dialog to keep
      // this a separate window.
      d->setParent(w, d->windowFlags() | Qt::Dialog);
      break;
    }
  }
  // Must precede init: Finish asks isModal, and a form closed during init would otherwise be
  // scheduled for deletion that RunForm also does.
  d->setModal(true);
  d->setAttribute(Qt::WA_DeleteOnClose, false);
  QPointer<FormDialog> alive(d);
  if (init) init(h);
  if (formhook && Find(h)) formhook(h, caption);
  // init or the hook may have closed the form already, in which case it is never shown.
  if (Find(h)) d->exec();
  delete alive.data();  // null when the main window took it along
}

int OpenForm(const char *caption, const std::vector<FormItem> &items, FormHandler handler,
             void (*init)(int form)) {
  if (!QApplication::instance()) return 0;
  FormDialog *d = Build(caption, items, handler);
  int h = d->handle;
  if (init) init(h);
  // Closed during init: Finish has already scheduled the deletion, and the caller gets the failure
  // value.
  if (!Find(h)) return 0;
  d->show();
  d->raise();
  return h;
}

void CloseForm(int form) {
  if (FormDialog *d = Find(form)) d->Finish();
}
bool FormOpen(int form) { return Find(form) != nullptr; }
void RaiseForm(int form) {
  if (FormDialog *d = Find(form)) {
    d->show();
    d->raise();
    d->activateWindow();
  }
}
void SetFormTitle(int form, const char *title) {
  if (FormDialog *d = Find(form)) d->setWindowTitle(QString::fromUtf8(title));
}
void *FormWidget(int form) { return Find(form); }

void SetCheck(int form, int id, bool on) {
  // setChecked does not emit clicked, the signal Build listens to, so no blocker is needed.
  if (auto *b = As<QAbstractButton>(form, id)) b->setChecked(on);
}
bool GetCheck(int form, int id) {
  auto *b = As<QAbstractButton>(form, id);
  return b && b->isChecked();
}
void SetText(int form, int id, const std::string &text) {
  QString t = QString::fromUtf8(text.c_str());
  QWidget *w = Ctl_(form, id);
  QSignalBlocker block(w);
  if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(t);
  else if (auto *l = qobject_cast<QLabel *>(w)) l->setText(t);
  else if (auto *g = qobject_cast<QGroupBox *>(w)) g->setTitle(t);
  else if (auto *b = qobject_cast<QAbstractButton *>(w)) b->setText(t);
  else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
    p->setPlainText(t);
    // Scrolls to the end so that the newest lines of a log show.
    p->verticalScrollBar()->setValue(p->verticalScrollBar()->maximum());
  }
}
std::string GetText(int form, int id) {
  QWidget *w = Ctl_(form, id);
  QString t;
  if (auto *e = qobject_cast<QLineEdit *>(w)) t = e->text();
  else if (auto *l = qobject_cast<QLabel *>(w)) t = l->text();
  else if (auto *g = qobject_cast<QGroupBox *>(w)) t = g->title();
  else if (auto *b = qobject_cast<QAbstractButton *>(w)) t = b->text();
  else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) t = p->toPlainText();
  return t.toStdString();
}
void SetItems(int form, int id, const std::vector<std::string> &items) {
  QWidget *w = Ctl_(form, id);
  // Clearing and refilling can change the selection, which would reach the handler as Changed.
  QSignalBlocker block(w);
  QStringList l;
  for (const auto &s : items) l << QString::fromUtf8(s.c_str());
  if (auto *c = qobject_cast<QComboBox *>(w)) {
    c->clear();
    c->addItems(l);
  } else if (auto *lw = qobject_cast<QListWidget *>(w)) {
    lw->clear();
    lw->addItems(l);
  }
}
void SetSel(int form, int id, int index) {
  QWidget *w = Ctl_(form, id);
  QSignalBlocker block(w);
  if (auto *c = qobject_cast<QComboBox *>(w)) c->setCurrentIndex(index);
  else if (auto *lw = qobject_cast<QListWidget *>(w)) lw->setCurrentRow(index);
}
int GetSel(int form, int id) {
  QWidget *w = Ctl_(form, id);
  if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentIndex();
  if (auto *lw = qobject_cast<QListWidget *>(w)) return lw->currentRow();
  return -1;
}
int ItemCount(int form, int id) {
  QWidget *w = Ctl_(form, id);
  if (auto *c = qobject_cast<QComboBox *>(w)) return c->count();
  if (auto *lw = qobject_cast<QListWidget *>(w)) return lw->count();
  return 0;
}
std::string ItemText(int form, int id, int index) {
  QWidget *w = Ctl_(form, id);
  if (auto *c = qobject_cast<QComboBox *>(w)) return c->itemText(index).toStdString();
  if (auto *lw = qobject_cast<QListWidget *>(w))
    if (QListWidgetItem *i = lw->item(index)) return i->text().toStdString();
  return {};
}
void SetPos(int form, int id, int pos) {
  if (auto *s = As<QSlider>(form, id)) {
    // valueChanged fires for program changes too, unlike clicked or textEdited. Qt limits the
    // value to the range: 150 on a 0 to 100 bar becomes 100.
    QSignalBlocker block(s);
    s->setValue(pos);
  }
}
int GetPos(int form, int id) {
  auto *s = As<QSlider>(form, id);
  return s ? s->value() : 0;
}
void EnableCtl(int form, int id, bool on) {
  if (QWidget *w = Ctl_(form, id)) w->setEnabled(on);
}
bool CtlEnabled(int form, int id) {
  // Also false while an enclosing group box is disabled.
  QWidget *w = Ctl_(form, id);
  return w && w->isEnabled();
}
void GrabKeys(int form, void (*keyfn)(int form, int key)) {
  FormDialog *d = Find(form);
  if (!d) return;
  // The filter is installed exactly while keyfn is set; swapping one function for another leaves
  // it in place.
  if (keyfn && !d->keyfn) qApp->installEventFilter(d);
  if (!keyfn && d->keyfn) qApp->removeEventFilter(d);
  d->keyfn = keyfn;
}

void SetFormHook(void (*hook)(int form, const char *caption)) { formhook = hook; }

void UserClick(int form, int id) {
  if (auto *b = As<QAbstractButton>(form, id)) b->click();
}
void UserChoose(int form, int id, int v) {
  QWidget *w = Ctl_(form, id);
  if (auto *c = qobject_cast<QComboBox *>(w)) {
    c->setCurrentIndex(v);
    // setCurrentIndex does not emit activated, so it is sent by hand, even if v was already
    // chosen. Lists and track bars signal by themselves, and only on a real change.
    emit c->activated(v);
  } else if (auto *lw = qobject_cast<QListWidget *>(w)) {
    lw->setCurrentRow(v);
  } else if (auto *s = qobject_cast<QSlider *>(w)) {
    s->setValue(v);
  }
}
void UserType(int form, int id, const std::string &text) {
  if (auto *e = As<QLineEdit>(form, id)) {
    e->setText(QString::fromUtf8(text.c_str()));
    // setText does not emit textEdited. The field's own text is sent, as it may be cut: "abcd"
    // with a limit of 3 arrives as "abc".
    emit e->textEdited(e->text());
  }
}
void UserActivate(int form, int id, int row) {
  if (auto *lw = As<QListWidget>(form, id)) {
    // Selecting comes first, as with a real double-click, so the handler may see Changed before
    // Activated.
    lw->setCurrentRow(row);
    if (QListWidgetItem *i = lw->item(row)) emit lw->itemActivated(i);
  }
}
void UserKey(int form, int key) {
  if (FormDialog *d = Find(form))
    if (d->keyfn) d->keyfn(form, key);
}

}  // namespace plat
