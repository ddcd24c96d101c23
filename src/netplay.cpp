// The play protocol: pad exchange, command blocks, files and chat.
#include "netplay.h"
#include <zlib.h>
#include <cstring>
#include <vector>
#include "byteorder.h"
#include "cheat.h"
#include "driver.h"
#include "general.h"
#include "input.h"
#include "memory.h"
#include "savestate.h"
#include "video.h"


namespace {

// Both the number of pad bytes sent per exchange and the offset of the length field in a command
// block, so it must stay within 1-4 and match what the server was told.
int numlocal = 1;
int netdivisor = 1;
// Counts pad updates modulo netdivisor; only an update that finds it at 0 talks to the server.
// With a divisor of 3 it runs 0, 1, 2, 0, so updates 1, 4 and 7 exchange pads and the others reuse
// buf.
int netdcount = 0;
uint8 joypb[4];
// The latest server block, shared by NetplayUpdate and ServerBlock. After a finished exchange its
// first four bytes are the pads, and they must survive until the next one.
uint8 buf[5];

constexpr int kZlibLevel = 7;

// Any failure of the link ends network play; the frame's pads stay as they were.
void ConnectionLost(void) {
  ZORV_DispMessage("Network error/connection lost!");
  ZORVD_NetworkClose();
}

bool Send(const void *data, uint32 len) {
  if (ZORVD_SendData(const_cast<void *>(data), len)) return true;
  ConnectionLost();
  return false;
}

bool Recv(void *data, uint32 len) {
  if (ZORVD_RecvData(data, len)) return true;
  ConnectionLost();
  return false;
}

// Receives a file payload of L bytes into an unnamed temporary file, positioned at its start;
// null (and the connection ended) when the payload is bad.
FILE *FetchFile(uint32 L) {
  // The payload starts with the four-byte size S; a smaller L would make the unsigned L - 4 below
  // wrap to a huge length.
  if (L < 4 || L > ZORVNET_MAXFILE) {
    ConnectionLost();
    return nullptr;
  }
  std::vector<uint8> packed(L);
  if (!Recv(packed.data(), L)) return nullptr;
  const uint32 S = ZORV_de32lsb(packed.data());
  if (S > ZORVNET_MAXFILE) {
    ConnectionLost();
    return nullptr;
  }
  // At least one byte, so zlib gets a real buffer even for an empty file.
  std::vector<uint8> plain(S ? S : 1);
  // Goes in as the room available and comes back as the bytes produced; data longer than S fails
  // in uncompress, shorter data fails the comparison.
  uLongf got = S;
  if (uncompress(plain.data(), &got, packed.data() + 4, L - 4) != Z_OK || got != S) {
    ConnectionLost();
    return nullptr;
  }
  FILE *fp = std::tmpfile();
  if (!fp) return nullptr;
  if ((S && std::fwrite(plain.data(), 1, S, fp) != S) || std::fseek(fp, 0, SEEK_SET) != 0) {
    std::fclose(fp);
    return nullptr;
  }
  return fp;
}

// The server asks for this player's cheats and state, for a player who joins.
void SendCheatsAndState(void) {
  if (char *fn = ZORV_MakeFName(FNK_CHEAT, 0, nullptr)) {
    FILE *cf = ZORVD_UTF8fopen(fn, "rb");
    ZORV_free(fn);
    if (cf) {
      const int ok = ZORVNET_SendFP(ZORVNET_CHEATS, cf);
      std::fclose(cf);
      // A cheat file that merely could not be read or was too large leaves play running, and the
      // state is still sent.
      if (!ok && !ZORVnetplay) return;
    }
  }
  FILE *st = std::tmpfile();
  if (!st || !ZORVSS_SaveFP(st) || std::fflush(st) != 0) {
    if (st) std::fclose(st);
    ZORVD_PrintError("File error.  (K)ill, (M)aim, (D)estroy?  Now!");
    return;
  }
  ZORVNET_SendFP(ZORVNET_STATE, st);
  std::fclose(st);
}

// Acts on one server block; false when the connection ended.
bool ServerBlock(void) {
  const uint32 L = ZORV_de32lsb(buf);
  switch (buf[4]) {
    case ZORVNET_REQUEST:
      SendCheatsAndState();
      // SendCheatsAndState returns nothing, so the flag tells whether the link survived it.
      return ZORVnetplay != 0;
    case ZORVNET_STATE: {
      FILE *fp = FetchFile(L);
      if (!fp) return false;
      // A peer's state goes through the same checks as a file's.
      if (ZORVSS_LoadFP(fp))
        ZORV_DispMessage("Remote state loaded.");
      else
        ZORVD_PrintError("File error.  (K)ill, (M)aim, (D)estroy?");
      std::fclose(fp);
      return true;
    }
    case ZORVNET_CHEATS: {
      FILE *fp = FetchFile(L);
      if (!fp) return false;
      ZORV_FlushGameCheats(nullptr, 1);
      ZORV_LoadGameCheats(fp);
      std::fclose(fp);
      return true;
    }
    case ZORVNET_TEXT: {
      if (L > ZORVNET_MAXTEXT) {
        ConnectionLost();
        return false;
      }
      // The extra zero byte terminates the text, since the peer sends none.
      std::vector<uint8> text(L + 1, 0);
      if (L && !Recv(text.data(), L)) return false;
      ZORVD_NetplayText(text.data());
      return true;
    }
    default:
      // Console commands; for hardware the game lacks they do nothing.
      ZORV_DoSimpleCommand(buf[4]);
      return true;
  }
}

}  // namespace

int ZORVI_NetplayStart(int nlocal, int divisor) {
  if (nlocal < 1 || nlocal > 4 || divisor < 1 || divisor > 255) return 0;
  ZORV_FlushGameCheats(nullptr, 0);
  ZORV_LoadGameCheats(nullptr);
  numlocal = nlocal;
  netdivisor = divisor;
  // Makes the first update exchange pads, so buf is filled before it is used.
  netdcount = 0;
  ZORVnetplay = 1;
  ZORV_NetplayPadsHook = NetplayUpdate;
  ZORV_NetplayCommandHook = ZORVNET_SendCommand;
  ZORV_NetplaySendFileHook = ZORVNET_SendFP;
  return 1;
}

void ZORVI_NetplayStop(void) {
  if (!ZORVnetplay) {
    std::puts("Check your code!");
    return;
  }
  ZORVnetplay = 0;
  ZORV_NetplayPadsHook = nullptr;
  ZORV_NetplayCommandHook = nullptr;
  ZORV_NetplaySendFileHook = nullptr;
  // Cheats received from the server never reach the player's cheat file.
  ZORV_FlushGameCheats(nullptr, 1);
  ZORV_LoadGameCheats(nullptr);
}

int ZORVNET_SendCommand(int cmd, uint32 len) {
  // Sized for four local players: 4 + 5 bytes. With two players, $FF and one zero come first, the
  // length sits at 2-5, the command at 6, and 7 bytes go out.
  uint8 block[4 + 5] = {};
  block[0] = 0xFF;
  ZORV_en32lsb(block + numlocal, len);
  block[numlocal + 4] = static_cast<uint8>(cmd);
  return Send(block, static_cast<uint32>(numlocal + 5));
}

int ZORVI_NetplayText(const char *text) {
  if (!ZORVnetplay || !text) return 0;
  const uint32 len = static_cast<uint32>(std::strlen(text));
  if (len > ZORVNET_MAXTEXT) return 0;
  if (!ZORVNET_SendCommand(ZORVNET_TEXT, len)) return 0;
  return len ? Send(text, len) : 1;
}

// Reads and compresses the whole file before announcing it, so a local failure returns 0 with
// nothing sent. The caller's file position does not matter.
int ZORVNET_SendFP(int cmd, FILE *fp) {
  if (!fp || std::fseek(fp, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(fp);
  if (size < 0 || static_cast<unsigned long>(size) > ZORVNET_MAXFILE || std::fseek(fp, 0, SEEK_SET) != 0)
    return 0;
  const uint32 S = static_cast<uint32>(size);
  std::vector<uint8> plain(S ? S : 1);
  if (S && std::fread(plain.data(), 1, S, fp) != S) return 0;
  // compress2 replaces this upper bound with the actual size, from which L is then taken.
  uLongf room = compressBound(S);
  std::vector<uint8> packed(4 + room);
  ZORV_en32lsb(packed.data(), S);
  if (compress2(packed.data() + 4, &room, plain.data(), S, kZlibLevel) != Z_OK) return 0;
  const uint32 L = static_cast<uint32>(room + 4);
  if (!ZORVNET_SendCommand(cmd, L)) return 0;
  return Send(packed.data(), L);
}

int ZORVNET_SendFile(int cmd, const char *path) {
  FILE *fp = ZORVD_UTF8fopen(path, "rb");
  if (!fp) return 0;
  const int ok = ZORVNET_SendFP(cmd, fp);
  std::fclose(fp);
  return ok;
}

void NetplayUpdate(uint8 *joy) {
  std::memcpy(joypb, joy, 4);
  if (joypb[0] == 0xFF) joypb[0] = 0x0F;
  if (!netdcount) {
    if (!Send(joypb, static_cast<uint32>(numlocal))) return;
    // Commands and files may precede the pads; each is handled in order until command 0 arrives.
    // An early return leaves both joy and netdcount unchanged.
    do {
      if (!Recv(buf, 5)) return;
      if (!ServerBlock()) return;
    } while (buf[4]);
  }
  netdcount = (netdcount + 1) % netdivisor;
  std::memcpy(joy, buf, 4);
}
