// PLACEHOLDER: replaced by the frame buffer module.
#include <cstdlib>
#include "video.h"
uint8 *XBuf;
int ZORV_InitVirtualVideo(void) { XBuf = (uint8 *)calloc(256, 256); return XBuf != nullptr; }
void ZORV_KillVirtualVideo(void) { free(XBuf); XBuf = nullptr; }
void ZORV_PutImage(void) {}
void ZORV_ResetMessages(void) {}
void ZORV_DispMessage(const char *, ...) {}
