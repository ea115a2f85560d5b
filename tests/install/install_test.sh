#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the installed desktop files with the
# desktop's own validators, copies the prefix elsewhere and plays a game from the copy with
# / as the working directory; then builds the Debian package and checks it with lintian.
#   tests/install/install_test.sh BUILD_DIR [window|no-window]
# (no-window: a build without the SDL window, whose package needs no SDL; default window)
set -euo pipefail
build=$(cd "$1" && pwd)
window=${2:-window}
case $window in window | no-window) ;; *) echo "install test: unknown build kind $window" >&2; exit 2 ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/runestack-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli lintian dpkg-deb; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh --tests installs it)"
done
app=com.quorvanegames.runestack

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
for f in bin/runestack share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/man/man6/runestack.6.gz share/doc/runestack/copyright share/doc/runestack/changelog.gz \
         share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256,512x512}/apps/runestack.png; do
    [ -f "$work/prefix/$f" ] || fail "$f was not installed"
done
for size in 16 48 256 512; do
    png="$work/prefix/share/icons/hicolor/${size}x${size}/apps/runestack.png"
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "$png: $(file -b "$png")"
done

desktop-file-validate "$work/prefix/share/applications/$app.desktop" || fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net --pedantic "$work/prefix/share/metainfo/$app.metainfo.xml" ||
    fail "appstreamcli refused the metainfo"

# Every option of --help is in the manual page, and the page reads without warnings.
man=$(MANWIDTH=100 man --warnings -l "$work/prefix/share/man/man6/runestack.6.gz" 2>"$work/man.err")
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page has warnings"; }
for opt in $("$work/prefix/bin/runestack" --help | grep -oE -- '--[a-z-]+' | sort -u); do
    grep -qe "$opt" <<<"$man" || fail "the manual page does not describe $opt"
done

# The copy knows nothing of the source or build trees: it plays from / with no options for data.
cp -a "$work/prefix" "$work/elsewhere"
rm -rf "$work/prefix"
mkdir -p "$work/home"
out=$(cd / && env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
      "$work/elsewhere/bin/runestack" --headless --autoplay --games 1 --seed 1 2>"$work/run.err") ||
    { tail -5 "$work/run.err" >&2; fail "the copied program did not play (exit $?)"; }
grep -q '^game 1 score [0-9]* blocks [0-9]* best [0-9]*$' <<<"$out" || fail "no game result in: $out"
[ -f "$work/home/data/runestack/settings.txt" ] || fail "the best score was not stored under XDG_DATA_HOME"

# The package: made by CPack from this build, checked by lintian; errors fail the test.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/pkg/runestack_*.deb)
dpkg-deb -f "$deb" Depends | grep -q 'fonts-dejavu-core' || fail "the package does not depend on the font"
if [ "$window" = window ]; then
    dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL: $(dpkg-deb -f "$deb" Depends)"
else
    ! dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "a build without the window depends on SDL: $(dpkg-deb -f "$deb" Depends)"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libbox2d' || fail "the package does not depend on Box2D: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'libbullet' || fail "the package does not depend on Bullet: $(dpkg-deb -f "$deb" Depends)"
contents=$(dpkg-deb -c "$deb")
for f in usr/games/runestack usr/share/applications/$app.desktop usr/share/doc/runestack/copyright; do
    grep -q " ./$f$" <<<"$contents" || fail "the package has no /$f"
done
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
echo "install test: installed, validated, played from a copy and packaged $(basename "$deb")"
