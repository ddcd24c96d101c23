// Network play settings and the host services of a connection. Without a connection sending
// and receiving fail, which is how the protocol learns that the link is gone.
#include "netconsole.h"

#include "driver.h"
#include "msglog.h"
#include "frontstate.h"

int remotetport = 6731;
int netlocalplayers = 1;
char *netgamekey = nullptr;
char *netplayhost = nullptr;
char *netplaynick = nullptr;
char *netpassword = nullptr;

CFGSTRUCT NetplayConfig[] = {
    AC(remotetport),
    AC(netlocalplayers),
    ACS(netgamekey),
    ACS(netplayhost),
    ACS(netplaynick),
    {"netpassword", &netpassword, CFG_PROTECTED},
    ENDCFGSTRUCT,
};

void ZORVD_NetworkClose(void) { ZORVDnetplay = 0; }

int ZORVD_SendData(void *, uint32) { return 0; }

int ZORVD_RecvData(void *, uint32) { return 0; }

void ZORVD_NetplayText(uint8 *text) {
  if (text) AddLogText(reinterpret_cast<const char *>(text), 1);
}
