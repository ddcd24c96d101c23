// The video configuration dialog: modal; closing it applies the settings to the core and
// rebuilds the display.
#pragma once
#include <string>

enum {
  VID_FULLSCREEN = 101, VID_FSAFTERLOAD = 102, VID_FSSYNC = 105, VID_MODE = 100,
  VID_FSNOACCEL = 131, VID_CUSTX = 200, VID_CUSTY = 201, VID_CUSTBPP = 202, VID_FSSPECIAL = 304,
  VID_SCALE = 300, VID_STRETCH = 301, VID_XSCALE = 302, VID_YSCALE = 303, VID_WINMULX = 400,
  VID_WINMULY = 401, VID_FORCEISCALE = 402, VID_FORCEASPECT = 403, VID_ASPECTW = 404,
  VID_ASPECTH = 405, VID_WINSPECIAL = 406, VID_WINSYNC = 104, VID_WINNOACCEL = 130,
  VID_NTSCFIRST = 500, VID_NTSCLAST = 501, VID_PALFIRST = 502, VID_PALLAST = 503,
  VID_CLIPSIDES = 106, VID_NOSPRLIM = 600, VID_CLOSE = 1,
};

void ConfigVideo(void);
// A number field as the dialog reads it: its leading decimal digits (0 when there are none),
// at most 65535.
unsigned ReadNumberField(const std::string &text);
// A real-number field: its first 7 characters parsed as a number, 0 when they do not parse.
double ReadRealField(const std::string &text);
