// Between the Qt files of the platform layer: the picture magnified by the X server. The picture
// goes to the server at its own size, only the rows that changed, and the server's RENDER
// extension magnifies it (nearest neighbour) into the client area's own window, so no magnified
// copy is ever written or sent by this process. Only Qt on X with RENDER 0.6 or later and the
// usual 32-bit little-endian pixels has it; everywhere else the caller paints as before.
#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>

struct xcb_connection_t;

namespace plat {

class XPicture {
 public:
  // Whether this application's display can magnify pictures for it.
  static bool Available();
  XPicture() = default;
  XPicture(const XPicture &) = delete;
  XPicture &operator=(const XPicture &) = delete;
  ~XPicture() { Stop(); }
  // Pixels of the picture (its coordinates) that changed since it was last painted.
  void Dirty(const QRegion &r) { dirty += r; }
  // Paints region of window (a native window of this application's display): inside shown,
  // image (Format_RGB32) magnified to cover target; black elsewhere. False when the server
  // cannot: then nothing is held any more and the caller paints by itself.
  bool Paint(uint32_t window, const QImage &image, const QRect &target, const QRect &shown,
             const QRegion &region);
  // Lets go of everything held on the server.
  void Stop();

 private:
  bool Start(uint32_t window);
  bool Upload(const QImage &image);
  xcb_connection_t *conn = nullptr;
  uint32_t window = 0, winpic = 0;      // the window and its RENDER picture
  uint32_t pixmap = 0, pixpic = 0, gc = 0;  // the picture at its own size, on the server
  QSize pixsize, scaledto;              // pixmap's size; the size its transform magnifies to
  QRegion dirty;
};

}  // namespace plat
