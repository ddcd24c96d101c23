// Tool windows on Qt Widgets: a dialog of absolutely placed controls; every user action becomes
// a plain event for the owner's handler.
#include "toolwin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <map>
#include <memory>

namespace plat {
namespace {

// A child widget that stretches its picture over its whole rectangle. SetImage replaces the image
// and asks for a repaint; until the first one the image is null and the area is black.
class ImageView : public QWidget {
 public:
  QImage image;
  explicit ImageView(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the dialog sees the mouse over it
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    if (image.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(rect(), image);
  }
};

// Turns Qt's callbacks into ToolEvents for one window. It is the Qt parent of its controls, so
// deleting the dialog deletes them too.
class ToolDialog : public QDialog {
 public:
  // Null while the controls are built and again once CloseToolWindow has run; Send drops events in
  // both states.
  ToolHandler handler = nullptr;
  // Borrowed pointers, keyed by the controls' non-zero ids.
  std::map<int, QWidget *> controls;

  void Send(const ToolEvent &ev) {
    if (handler) handler(ev);
  }

 protected:
  void closeEvent(QCloseEvent *e) override {
    e->ignore();  // the owner closes it
    Send(ToolEvent{ToolEv::Closed});
  }
  // QDialog's own reject would hide the dialog while its handle stayed open, so Escape only
  // reports the wish to close, as closeEvent does.
  void reject() override { Send(ToolEvent{ToolEv::Closed}); }  // Escape
  void mouseMoveEvent(QMouseEvent *e) override {
    ToolEvent ev{ToolEv::MouseMove};
    ev.x = e->position().toPoint().x();
    ev.y = e->position().toPoint().y();
    Send(ev);
  }
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() == Qt::RightButton) Right(e);
  }
  // Qt delivers the second of two quick presses as a double click instead of a press, so a fast
  // second right click still arrives, through here.
  void mouseDoubleClickEvent(QMouseEvent *e) override { Right(e); }
  void moveEvent(QMoveEvent *e) override {
    QDialog::moveEvent(e);
    ToolEvent ev{ToolEv::Moved};
    // For a top-level window pos() includes the frame, which is also what move() takes, so the
    // reported corner can be handed back to MoveToolWindow.
    ev.x = pos().x();
    ev.y = pos().y();
    Send(ev);
  }
  void changeEvent(QEvent *e) override {
    QDialog::changeEvent(e);
    // This change comes on losing activation as well as on gaining it; the test lets only the gain
    // through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
      Send(ToolEvent{ToolEv::Activated});
  }

 private:
  void Right(QMouseEvent *e) {
    ToolEvent ev{ToolEv::RightClick};
    ev.x = e->position().toPoint().x();
    ev.y = e->position().toPoint().y();
    Send(ev);
  }
};

std::map<int, std::unique_ptr<ToolDialog>> windows;
// Counts up from 1, so 0 stays free to mean failure and a closed window's handle is not given to
// the next one.
int nextwin = 1;

ToolDialog *Win(int win) {
  auto it = windows.find(win);
  return it == windows.end() ? nullptr : it->second.get();
}

// The cast makes a control of the wrong kind look like a missing id, so callers need one null
// test. T may be a base class: QAbstractSlider finds scroll bars and sliders, QAbstractButton push
// buttons and check boxes.
template <class T>
T *Find(int win, int id) {
  ToolDialog *d = Win(win);
  if (!d) return nullptr;
  auto it = d->controls.find(id);
  return it == d->controls.end() ? nullptr : dynamic_cast<T *>(it->second);
}

QWidget *Make(ToolDialog *d, const Control &c) {
  QString text = QString::fromUtf8(c.text ? c.text : "");
  int id = c.id;
  switch (c.kind) {
    case Ctl::Label: return new QLabel(text, d);
    case Ctl::Group: return new QGroupBox(text, d);
    case Ctl::Edit: {
      auto *e = new QLineEdit(text, d);
      QObject::connect(e, &QLineEdit::editingFinished, d, [d, id] {
        d->Send(ToolEvent{ToolEv::EditDone, id});
      });
      // Unlike textChanged, textEdited stays silent on setText, so SetControlText causes no
      // EditChanged.
      QObject::connect(e, &QLineEdit::textEdited, d, [d, id] {
        d->Send(ToolEvent{ToolEv::EditChanged, id});
      });
      return e;
    }
    case Ctl::Button: {
      auto *b = new QPushButton(text, d);
      // In a dialog, auto-default buttons can be pressed by Enter, so Enter in a text field would
      // also click one.
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, d, [d, id] { d->Send(ToolEvent{ToolEv::Click, id}); });
      return b;
    }
    case Ctl::Check: {
      auto *b = new QCheckBox(text, d);
      // Emitted for clicks but not for setChecked, so SetChecked sends no Toggle.
      QObject::connect(b, &QCheckBox::clicked, d, [d, id](bool on) {
        d->Send(ToolEvent{ToolEv::Toggle, id, on ? 1 : 0});
      });
      return b;
    }
    case Ctl::List: {
      auto *l = new QListWidget(d);
      l->setSelectionMode(QAbstractItemView::SingleSelection);
      // The row is looked up when the event happens, because removals may have shifted the item
      // since it was added.
      QObject::connect(l, &QListWidget::itemDoubleClicked, d, [d, id, l](QListWidgetItem *it) {
        d->Send(ToolEvent{ToolEv::DoubleClick, id, l->row(it)});
      });
      return l;
    }
    case Ctl::Text: {
      auto *t = new QPlainTextEdit(text, d);
      t->setReadOnly(true);
      t->setLineWrapMode(QPlainTextEdit::NoWrap);
      t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      return t;
    }
    case Ctl::VScroll:
    case Ctl::Slider: {
      QAbstractSlider *s = c.kind == Ctl::VScroll ? static_cast<QAbstractSlider *>(new QScrollBar(Qt::Vertical, d))
                                                  : static_cast<QAbstractSlider *>(new QSlider(Qt::Horizontal, d));
      // Fires for every change of value, by program or user; SetScroll has to block it, while
      // ScrollTo relies on it.
      QObject::connect(s, &QAbstractSlider::valueChanged, d, [d, id](int v) {
        d->Send(ToolEvent{ToolEv::Scrolled, id, v});
      });
      return s;
    }
    case Ctl::Image: return new ImageView(d);
  }
  return nullptr;
}

}  // namespace

int OpenToolWindow(const char *title, int w, int h, const std::vector<Control> &controls,
                   ToolHandler handler, bool mono) {
  if (!QApplication::instance()) return 0;
  auto d = std::make_unique<ToolDialog>();
  d->setWindowTitle(QString::fromUtf8(title));
  d->setModal(false);
  d->setFixedSize(w, h);
  // Without tracking, Qt reports mouse moves only while a button is held.
  d->setMouseTracking(true);
  // Set before the controls exist; as children they inherit the dialog's font.
  if (mono) d->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  for (const Control &c : controls) {
    QWidget *q = Make(d.get(), c);
    if (!q) continue;
    q->setGeometry(c.x, c.y, c.w, c.h);
    // Puts the frame beneath its siblings, so it cannot cover controls listed before it.
    if (c.kind == Ctl::Group) q->lower();
    // A control with id 0 is shown but cannot be reached later. If an id occurs twice, the later
    // control takes the entry.
    if (c.id) d->controls[c.id] = q;
  }
  d->handler = handler;  // after building: no events while the controls take their texts
  d->show();
  int win = nextwin++;
  windows[win] = std::move(d);
  return win;
}

void CloseToolWindow(int win) {
  auto it = windows.find(win);
  if (it == windows.end()) return;
  // The handle dies at once, but the object lives on until control returns to the event loop.
  // Clearing the handler before hide() keeps events caused by the hiding from the owner.
  ToolDialog *d = it->second.release();
  windows.erase(it);
  d->handler = nullptr;
  d->hide();
  d->deleteLater();  // it may be the window whose event is being handled
}

bool ToolWindowOpen(int win) { return Win(win) != nullptr; }

void RaiseToolWindow(int win) {
  if (ToolDialog *d = Win(win)) {
    d->show();
    d->raise();
    d->activateWindow();
  }
}

void MoveToolWindow(int win, int x, int y) {
  if (ToolDialog *d = Win(win)) d->move(x, y);
}

void SetControlText(int win, int id, const std::string &text) {
  // Read as UTF-8 up to the first zero byte.
  QString t = QString::fromUtf8(text.c_str());
  if (auto *e = Find<QLineEdit>(win, id)) e->setText(t);
  else if (auto *l = Find<QLabel>(win, id)) l->setText(t);
  else if (auto *g = Find<QGroupBox>(win, id)) g->setTitle(t);
  else if (auto *p = Find<QPlainTextEdit>(win, id)) p->setPlainText(t);
  else if (auto *b = Find<QAbstractButton>(win, id)) b->setText(t);
}

std::string ControlText(int win, int id) {
  if (auto *e = Find<QLineEdit>(win, id)) return e->text().toStdString();
  if (auto *l = Find<QLabel>(win, id)) return l->text().toStdString();
  if (auto *g = Find<QGroupBox>(win, id)) return g->title().toStdString();
  if (auto *p = Find<QPlainTextEdit>(win, id)) return p->toPlainText().toStdString();
  if (auto *b = Find<QAbstractButton>(win, id)) return b->text().toStdString();
  return {};
}

void EnableControl(int win, int id, bool on) {
  if (auto *w = Find<QWidget>(win, id)) w->setEnabled(on);
}

bool ControlEnabled(int win, int id) {
  auto *w = Find<QWidget>(win, id);
  return w && w->isEnabled();
}

void SetChecked(int win, int id, bool on) {
  if (auto *b = Find<QCheckBox>(win, id)) b->setChecked(on);
}

bool Checked(int win, int id) {
  auto *b = Find<QCheckBox>(win, id);
  return b && b->isChecked();
}

void SetEditLimit(int win, int id, int chars) {
  if (auto *e = Find<QLineEdit>(win, id)) e->setMaxLength(chars);
}

void ListClear(int win, int id) {
  if (auto *l = Find<QListWidget>(win, id)) l->clear();
}

void ListAdd(int win, int id, const std::string &text) {
  if (auto *l = Find<QListWidget>(win, id)) l->addItem(QString::fromUtf8(text.c_str()));
}

void ListRemove(int win, int id, int row) {
  // takeItem passes ownership to the caller, hence the delete; for a row that does not exist it
  // returns null, which delete accepts.
  if (auto *l = Find<QListWidget>(win, id)) delete l->takeItem(row);
}

void ListSelect(int win, int id, int row) {
  if (auto *l = Find<QListWidget>(win, id)) {
    if (row < 0) l->clearSelection();
    else l->setCurrentRow(row);
  }
}

int ListSelection(int win, int id) {
  auto *l = Find<QListWidget>(win, id);
  // Asks for the selection and not the current row, since clearSelection in ListSelect leaves the
  // current row set.
  if (!l || l->selectedItems().isEmpty()) return -1;
  return l->row(l->selectedItems().first());
}

std::vector<std::string> ListRows(int win, int id) {
  std::vector<std::string> rows;
  if (auto *l = Find<QListWidget>(win, id))
    for (int i = 0; i < l->count(); i++) rows.push_back(l->item(i)->text().toStdString());
  return rows;
}

void SetScroll(int win, int id, int min, int max, int page, int pos) {
  auto *s = Find<QAbstractSlider>(win, id);
  if (!s) return;
  QSignalBlocker quiet(s);  // set by the program: not a user's move
  // The range must come before the value, because setValue clamps to the range in force: going
  // from 0-99 to 0-500 with pos 300, the other order would stop at 99.
  s->setRange(min, max);
  s->setPageStep(page);
  s->setValue(pos);
}

int ScrollPos(int win, int id) {
  auto *s = Find<QAbstractSlider>(win, id);
  return s ? s->value() : 0;
}

void SetImage(int win, int id, const uint32_t *pixels, int pw, int ph) {
  auto *v = Find<ImageView>(win, id);
  if (!v || pw <= 0 || ph <= 0) return;
  QImage img(pw, ph, QImage::Format_RGB32);
  // The pixels are copied, so the caller's buffer is not needed after the return.
  for (int y = 0; y < ph; y++)
    memcpy(img.scanLine(y), pixels + static_cast<size_t>(y) * pw, static_cast<size_t>(pw) * 4);
  v->image = img;
  v->update();
}

std::vector<uint32_t> ImagePixels(int win, int id, int *pw, int *ph) {
  std::vector<uint32_t> out;
  auto *v = Find<ImageView>(win, id);
  *pw = *ph = 0;
  if (!v || v->image.isNull()) return out;
  *pw = v->image.width();
  *ph = v->image.height();
  // pixel() returns an opaque alpha in the top byte; the mask restores the form SetImage takes,
  // for example 0xFF102030 becomes 0x102030.
  for (int y = 0; y < *ph; y++)
    for (int x = 0; x < *pw; x++) out.push_back(v->image.pixel(x, y) & 0xFFFFFF);
  return out;
}

void ClickControl(int win, int id) {
  if (auto *b = Find<QAbstractButton>(win, id)) b->click();
}

void EnterText(int win, int id, const std::string &text) {
  auto *e = Find<QLineEdit>(win, id);
  ToolDialog *d = Win(win);
  if (!e || !d) return;
  // setText raises neither edit signal, so both events are sent by hand in the order typing gives.
  // If the handler closes the window on the first, the dialog still exists with a null handler and
  // the second goes nowhere.
  e->setText(QString::fromUtf8(text.c_str()));
  d->Send(ToolEvent{ToolEv::EditChanged, id});
  d->Send(ToolEvent{ToolEv::EditDone, id});
}

void DoubleClickRow(int win, int id, int row) {
  auto *l = Find<QListWidget>(win, id);
  if (!l || row < 0 || row >= l->count()) return;
  l->setCurrentRow(row);
  emit l->itemDoubleClicked(l->item(row));
}

void ScrollTo(int win, int id, int pos) {
  // Signals stay on, so the handler gets Scrolled with the clamped value; a position equal to the
  // present one sends nothing.
  if (auto *s = Find<QAbstractSlider>(win, id)) s->setValue(pos);
}

void RightClickAt(int win, int x, int y) {
  ToolDialog *d = Win(win);
  if (!d) return;
  QPointF p(x, y);
  QMouseEvent press(QEvent::MouseButtonPress, p, d->mapToGlobal(p), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  // Delivered synchronously: the handler has run before this returns, which is why the event can
  // live on the stack.
  QApplication::sendEvent(d, &press);
}

void CloseByUser(int win) {
  // Runs closeEvent, which refuses the close and sends Closed; the window goes only if the owner
  // then calls CloseToolWindow.
  if (ToolDialog *d = Win(win)) d->close();
}

}  // namespace plat
