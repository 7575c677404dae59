#!/bin/sh
# Installs the Debian 12 packages DavaDez builds, runs and tests with.
# Does nothing when they are all there already.
set -e
PACKAGES="build-essential cmake pkg-config libsdl2-dev libx11-dev libopenmpt-dev hershey-fonts-data \
libgtest-dev libstb-dev xvfb xauth xfonts-base xdotool imagemagick tecnoballz-data \
libsndfile1-dev libpugixml-dev libzip-dev openmpt123 musescore3 libxml2-utils clang libclang-rt-14-dev \
librsvg2-bin x11-utils desktop-file-utils appstream lintian dpkg-dev fakeroot man-db file bash-completion \
libfaketime parallel libfluidsynth-dev timgm6mb-soundfont openttd-openmsx librtmidi-dev libjack-jackd2-dev jackd2"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
