// The Disk System's sound unit: one 64-step wavetable channel whose pitch a 32-step modulation
// table bends, with volume and modulation-depth envelopes and a master volume. Used by the disk
// system and by the NSF player for files that ask for this chip.
#pragma once
#include "types.h"

// Clears the unit, installs its handlers ($4040-$407F wave table, $4080-$408A registers,
// $4090-$4092 status) and joins it to the mix through the expansion-sound hooks.
void FDSSoundReset(void);
// Registers the unit's rows of saved state: WAVE MWAV AMPL SPSG B88 CLOC B60 B66 B68 B76.
void FDSSoundStateAdd(void);
// After a state was read: brings the restored rows back into range.
void FDSSoundStateRestore(void);
