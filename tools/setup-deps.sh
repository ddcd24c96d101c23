#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing.
set -e
PKGS="cmake ninja-build g++ make pkg-config zlib1g-dev libminizip-dev qt6-base-dev libsdl2-dev \
libxcb1-dev libxcb-render0-dev libsodium-dev cc65 libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox python3"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
