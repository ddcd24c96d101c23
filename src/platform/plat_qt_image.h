// Between the two Qt files of the platform layer: how the display layer puts a picture into the
// main window's client area.
#pragma once
#include <QImage>
#include <QRect>

namespace plat {

// Shows a copy of img scaled into target (client coordinates; an empty target: the whole client
// area), drawn only inside clip when clip is not empty; the rest of the client area is black.
void PresentImage(const QImage &img, const QRect &target, const QRect &clip);
// Shows a copy of img as a full-screen display mode shows (FitPicture over the client area).
void PresentMode(const QImage &img);
// The client area's size; false without a main window.
bool ClientArea(QRect *r);

}  // namespace plat
