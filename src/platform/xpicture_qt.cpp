// The picture magnified by the X server through RENDER: a depth-24 pixmap at the picture's own
// size, a scaling transform with the nearest filter on it, composited into the window.
#include "xpicture_qt.h"

#include <QGuiApplication>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace plat {

namespace {

// What Available() found out about the display, once.
struct Server {
  int known = -1;                  // -1: not asked yet
  xcb_render_pictformat_t rgb = 0;  // depth 24, 0x00RRGGBB: QImage's RGB32 as it is in memory
  xcb_render_query_pict_formats_reply_t *formats = nullptr;  // kept for the windows' visuals
};
Server server;

// Qt's own connection, borrowed and never closed here; null when the application does not run on
// xcb.
xcb_connection_t *Connection() {
#if QT_CONFIG(xcb)
  auto *qx = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return qx ? qx->connection() : nullptr;
#else
  return nullptr;
#endif
}

// A request whose failure matters: sent checked, its error read back at once.
bool Ok(xcb_connection_t *c, xcb_void_cookie_t k) {
  // Waits for the server's answer, a full round trip, so it is used for creating things and not
  // for the drawing requests of each paint.
  xcb_generic_error_t *e = xcb_request_check(c, k);
  free(e);
  return e == nullptr;
}

// 16.16 fixed point of n / m.
xcb_render_fixed_t Ratio(int n, int m) {
  // Magnifying 256 pixels to 1024 gives (256 << 16) / 1024 = 16384, a quarter source pixel per
  // window pixel. m must not be 0; Paint ensures that by testing for an empty target.
  return static_cast<xcb_render_fixed_t>((int64_t(n) << 16) / m);
}

// Searches each screen's depths for the visual; 0 means no format was found.
xcb_render_pictformat_t FormatOfVisual(xcb_visualid_t v) {
  if (!server.formats) return 0;
  for (auto s = xcb_render_query_pict_formats_screens_iterator(server.formats); s.rem;
       xcb_render_pictscreen_next(&s))
    for (auto d = xcb_render_pictscreen_depths_iterator(s.data); d.rem;
         xcb_render_pictdepth_next(&d))
      for (auto i = xcb_render_pictdepth_visuals_iterator(d.data); i.rem;
           xcb_render_pictvisual_next(&i))
        if (i.data->visual == v) return i.data->format;
  return 0;
}

}  // namespace

bool XPicture::Available() {
  if (server.known >= 0) return server.known == 1;
  // Set before the tests, so any early return below leaves a lasting "no" and later calls do not
  // ask the server again.
  server.known = 0;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  xcb_connection_t *c = Connection();
  if (!c || xcb_connection_has_error(c)) return false;
  const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_render_id);
  if (!ext || !ext->present) return false;
  // Transforms and filters came with 0.6.
  xcb_render_query_version_reply_t *v =
      xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr);
  const bool recent = v && (v->major_version > 0 || v->minor_version >= 6);
  free(v);
  if (!recent) return false;
  // The image's rows go as they are: 32 bits a pixel, least significant byte first.
  const xcb_setup_t *setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool packed = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) packed = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
  if (!packed) return false;
  server.formats =
      xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
  if (!server.formats) return false;
  for (auto f = xcb_render_query_pict_formats_formats_iterator(server.formats); f.rem;
       xcb_render_pictforminfo_next(&f)) {
    const xcb_render_pictforminfo_t &i = *f.data;
    const xcb_render_directformat_t &d = i.direct;
    // Red in bits 16-23, green in 8-15, blue in 0-7 and no alpha: the layout in which QImage's
    // pixels need no conversion.
    if (i.type == XCB_RENDER_PICT_TYPE_DIRECT && i.depth == 24 && d.red_shift == 16 &&
        d.red_mask == 0xFF && d.green_shift == 8 && d.green_mask == 0xFF && d.blue_shift == 0 &&
        d.blue_mask == 0xFF && d.alpha_mask == 0) {
      server.rgb = i.id;
      break;
    }
  }
  if (!server.rgb) return false;
  server.known = 1;
  return true;
}

// Binds this object to window w, dropping whatever was held for an earlier one. The members are
// set only after the server accepted the picture, so a failure leaves the object empty.
bool XPicture::Start(uint32_t w) {
  Stop();
  if (!Available() || !w) return false;
  xcb_connection_t *c = Connection();
  if (!c || xcb_connection_has_error(c)) return false;
  xcb_get_window_attributes_reply_t *a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  const xcb_render_pictformat_t f = a ? FormatOfVisual(a->visual) : 0;
  free(a);
  if (!f) return false;
  const uint32_t pic = xcb_generate_id(c);
  if (!Ok(c, xcb_render_create_picture_checked(c, pic, w, f, 0, nullptr))) return false;
  conn = c;
  window = w;
  winpic = pic;
  return true;
}

void XPicture::Stop() {
  // On a broken connection nothing can be sent, so the ids are just forgotten. dirty may stay as
  // it is: Upload marks the whole image when it makes the next pixmap.
  if (conn && !xcb_connection_has_error(conn)) {
    if (pixpic) xcb_render_free_picture(conn, pixpic);
    if (gc) xcb_free_gc(conn, gc);
    if (pixmap) xcb_free_pixmap(conn, pixmap);
    if (winpic) xcb_render_free_picture(conn, winpic);
    xcb_flush(conn);
  }
  conn = nullptr;
  window = winpic = pixmap = pixpic = gc = 0;
  pixsize = scaledto = QSize();
}

// Brings the server's copy up to date: made anew for another size, else the changed rows.
bool XPicture::Upload(const QImage &image) {
  xcb_connection_t *c = conn;
  const int w = image.width(), h = image.height();
  // After Stop pixsize is an invalid size, which no real image equals, so the first upload always
  // creates the pixmap.
  if (image.size() != pixsize) {
    if (pixpic) xcb_render_free_picture(c, pixpic);
    if (gc) xcb_free_gc(c, gc);
    if (pixmap) xcb_free_pixmap(c, pixmap);
    pixmap = pixpic = gc = 0;
    pixsize = scaledto = QSize();
    const uint32_t p = xcb_generate_id(c), g = xcb_generate_id(c), pp = xcb_generate_id(c);
    if (!Ok(c, xcb_create_pixmap_checked(c, 24, p, window, uint16_t(w), uint16_t(h))))
      return false;
    // Each id is stored as soon as its object exists, so if a later step fails, the Stop in Paint
    // frees exactly what was made.
    pixmap = p;
    if (!Ok(c, xcb_create_gc_checked(c, g, p, 0, nullptr))) return false;
    gc = g;
    if (!Ok(c, xcb_render_create_picture_checked(c, pp, p, server.rgb, 0, nullptr)))
      return false;
    pixpic = pp;
    // The source pixel under each destination pixel's centre.
    static const char nearest[] = "nearest";
    if (!Ok(c, xcb_render_set_picture_filter_checked(c, pp, sizeof nearest - 1, nearest, 0,
                                                     nullptr)))
      return false;
    pixsize = image.size();
    // A new pixmap's contents are undefined, so all rows must be sent whatever was marked before.
    dirty = QRegion(image.rect());
  }
  // One band of full-width rows covers all changes: with rows 10 and 200 dirty, rows 10 to 200 are
  // sent. Clipping to the image keeps constScanLine in range.
  const QRect rows = dirty.boundingRect() & image.rect();
  dirty = QRegion();
  if (rows.isEmpty()) return true;
  // As many whole rows a request as the server takes (its limit counts 4-byte units).
  const uint32_t line = uint32_t(w) * 4;
  const uint64_t room = uint64_t(xcb_get_maximum_request_length(c)) * 4;
  // Guarantees room for at least one row, so per is 1 or more and the loop advances.
  if (room < 64 + line) return false;
  // With a limit of 65535 units and a width of 256, (262140 - 64) / 1024 gives 255 rows a request.
  // The cap is there because the height field has 16 bits.
  const int per = static_cast<int>(std::min<uint64_t>((room - 64) / line, 0xFFFF));
  for (int y = rows.top(); y <= rows.bottom(); y += per) {
    const int n = std::min(per, rows.bottom() + 1 - y);
    // Sends n rows from one pointer, which relies on the image's rows lying width * 4 bytes apart
    // without gaps.
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(w), uint16_t(n), 0,
                  int16_t(y), 0, 24, line * uint32_t(n), image.constScanLine(y));
  }
  return true;
}

bool XPicture::Paint(uint32_t w, const QImage &image, const QRect &target, const QRect &shown,
                     const QRegion &region) {
  if (!conn || w != window || xcb_connection_has_error(conn)) {
    if (!Start(w)) return false;
  }
  xcb_connection_t *c = conn;
  // The size limits keep coordinates within the protocol's signed 16 bits. When this is false the
  // whole region is filled black.
  const bool picture = !image.isNull() && !shown.isEmpty() && !target.isEmpty() &&
                       image.format() == QImage::Format_RGB32 && image.width() <= 0x7FFF &&
                       image.height() <= 0x7FFF && target.width() <= 0x7FFF &&
                       target.height() <= 0x7FFF;
  if (picture && !Upload(image)) {
    Stop();
    return false;
  }
  // The transform stays with the server's picture, so it is sent only when the target size changes
  // or Upload has made a new picture and cleared scaledto.
  if (picture && target.size() != scaledto) {
    // Maps a window pixel to the source: a scale by the picture's size over the target's.
    const xcb_render_transform_t m = {Ratio(image.width(), target.width()), 0, 0,
                                      0, Ratio(image.height(), target.height()), 0,
                                      0, 0, 1 << 16};
    xcb_render_set_picture_transform(c, pixpic, m);
    scaledto = target.size();
  }
  std::vector<xcb_rectangle_t> bars;
  for (const QRect &r : picture ? region.subtracted(shown) : region)
    bars.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
  if (!bars.empty()) {
    const xcb_render_color_t black = {0, 0, 0, 0xFFFF};
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, winpic, black,
                               uint32_t(bars.size()), bars.data());
  }
  if (picture) {
    // Source coordinates are in magnified pixels relative to target; the server applies the
    // transform to them. With 256 columns shown over 1024 from x = 100, window column 300 is
    // offset 200, which lands in source column 50.
    for (const QRect &r : region.intersected(shown))
      xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, pixpic, XCB_NONE, winpic,
                           int16_t(r.x() - target.x()), int16_t(r.y() - target.y()), 0, 0,
                           int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                           uint16_t(r.height()));
  }
  // Pushes the queued requests out now; true means they were sent, not that the server has
  // finished drawing.
  xcb_flush(c);
  return true;
}

}  // namespace plat
