// Sealing of secrets kept in the configuration file (the play server's password), with a random
// per-user key in "$XDG_CONFIG_HOME/zorvane/key" (mode 0600). A sealed text starts with a marker
// byte no one types, so a clear text found in an older file is told apart and still accepted.
#pragma once
#include <string>

// The sealed form of a clear text; false when no key can be had (nothing must then be stored).
bool SealSecret(const std::string &clear, std::string *sealed);
// The clear text of a stored value: a sealed one is opened with the key, any other value is
// taken as clear text. False when a sealed value cannot be opened.
bool OpenSecret(const std::string &stored, std::string *clear);
bool IsSealed(const std::string &stored);
// The key file's name.
std::string SecretKeyFile(void);
