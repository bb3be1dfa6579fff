#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang
  libgtest-dev libgmock-dev
  # program
  qtbase5-dev qtdeclarative5-dev libqt5serialport5-dev libqt5svg5-dev
  qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-window2
  libboost1.74-dev libboost-system1.74-dev
  qt5keychain-dev qml-module-qt-labs-settings
  qml-module-qttest
  libpolyclipping-dev libudev-dev libusb-1.0-0-dev
  # simulated USB bus for the cutter tests
  umockdev libumockdev-dev
  # stand-in back end
  libcpp-httplib-dev libsqlite3-dev libssl-dev
  # tracing layer (marks, straightening, outlines)
  libopencv-dev libpotrace-dev
  # nesting baselines benchmark only (header-only libnest2d on nlopt)
  libnest2d-dev libnlopt-cxx-dev
  # filter library
  libdmtx-dev libzint-dev libfreetype-dev libfontconfig-dev
  # barcodes read back by outside decoders, zint as second opinion and benchmark
  zbar-tools dmtx-utils zint zxing-cpp-tools
  fonts-dejavu-core fonts-liberation fonts-wqy-microhei
  # checks from outside used by the tests
  libxml2-utils libpng-dev hp2xx pstoedit ghostscript librsvg2-bin python3 python3-shapely socat
  imagemagick potrace python3-numpy
  # stand-in nesting server (QtSql SQLite driver), nesting protocol checks
  libqt5sql5-sqlite python3-cryptography
  xvfb xauth
  xdotool
  # the close test sends the window manager's close message itself
  libxcb1-dev
  # translations: lupdate/lrelease, Qt's own Chinese texts
  qttools5-dev qttools5-dev-tools qttranslations5-l10n
  gnome-keyring libsecret-1-0 dbus
  # project file: a comma-decimal locale for the locale-independence check
  locales-all
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
