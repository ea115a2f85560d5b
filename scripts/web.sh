#!/usr/bin/env bash
# Builds Runestack for the browser and serves it on localhost.
#   scripts/web.sh               installs what is missing, builds build-web/ and serves it
#   scripts/web.sh --build-only  stops after the build
#   scripts/web.sh --port N      serves on port N (default 8080; 0 picks a free one)
# The toolchain is Debian's emscripten. The libraries the game links are built for it from
# Debian's own sources (apt-get source, through a source list of this script's own, so the
# machine's apt configuration is left as it is) into build-web-deps/, so that a rerun only
# builds the game.
# Nothing is downloaded from anywhere else; emscripten's ports are never used.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
log_prefix=web
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

build_only=0
port=8080
while (($#)); do
    case $1 in
        --build-only) build_only=1 ;;
        --port)
            port=${2:?--port needs a number}
            shift
            ;;
        -h | --help)
            sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "web: unknown argument $1 (see --help)" >&2
            exit 2
            ;;
    esac
    shift
done

# The libraries, in build order: name, Debian source package, CMake options. Each is built
# with CMake into the shared prefix; one more library is one more line. "direct" instead of
# options compiles the sources named in compile_direct below without CMake: SDL's own CMake
# script spends minutes probing the toolchain for what its emscripten configuration header
# already says.
deps=(
    "zlib zlib -DZLIB_BUILD_EXAMPLES=OFF"
    "libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF"
    "freetype freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
    "nlohmann_json nlohmann-json3 -DJSON_BuildTests=OFF"
    "box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF"
    "SDL2 libsdl2 direct"
    "SDL2_ttf libsdl2-ttf direct"
    "harfbuzz harfbuzz direct"
    "bullet bullet direct"
)
# Debian packages the web build needs on the machine: the toolchain, dpkg-source to unpack
# the sources, and the font the page packs.
web_packages=(emscripten dpkg-dev cmake fonts-dejavu-core)

cache=$root/build-web-deps
prefix=$cache/prefix
jobs=${JOBS:-$(nproc)}

install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    ((${#missing[@]} == 0)) && return
    echo "web: installing ${missing[*]}"
    apt_install "${missing[@]}"
}

# apt with a source list of its own: the machine's Debian mirror, for sources.
apt_src() {
    local tool=$1 dir=$cache/apt
    shift
    "$tool" -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/sources.list.d" \
        -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Sandbox::User=root "$@"
}

setup_sources() {
    local dir=$cache/apt
    [ -f "$dir/lists/.updated" ] && return
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    # The mirror and suites of the machine's own list, as source entries.
    local mirror=http://deb.debian.org/debian suite=bookworm
    local own=/etc/apt/sources.list.d/debian.sources
    if [ -f "$own" ]; then
        mirror=$(awk '/^URIs:/ {print $2; exit}' "$own")
        suite=$(awk '/^Suites:/ {print $2; exit}' "$own")
    fi
    cat >"$dir/sources.list.d/debian-src.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    echo "web: reading the source index of $mirror $suite"
    quietly apt_src apt-get update
    touch "$dir/lists/.updated"
}

# What a Debian source needs before CMake takes it.
prepare_source() {
    case $1 in
        # Debian's tarball leaves out the Windows resource file that zlib's CMake script names
        # on every platform (it is only compiled on Windows).
        zlib) [ -f "$2/win32/zlib1.rc" ] || { mkdir -p "$2/win32" && : >"$2/win32/zlib1.rc"; } ;;
    esac
}

# SDL2 (its emscripten configuration header, the backends a page uses, no threads), SDL_ttf
# (one file on FreeType), HarfBuzz (its one-file amalgamation, with its FreeType functions) and
# Bullet (only the rigid-body parts: LinearMath, BulletCollision, BulletDynamics), compiled side
# by side into static libraries with their headers.
compile_direct() {
    local name=$1 src=$2 build=$3 sources=() flags=()
    mkdir -p "$build" "$prefix/lib" "$prefix/include/SDL2"
    case $name in
        SDL2)
            local d
            for d in . atomic audio audio/emscripten audio/disk audio/dummy cpuinfo dynapi events file \
                filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual \
                loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten render \
                render/opengles2 render/software sensor sensor/dummy stdlib thread thread/generic timer \
                timer/unix video video/emscripten video/dummy video/yuv2rgb main/dummy; do
                [ -d "$src/src/$d" ] && sources+=("$src/src/$d"/*.c)
            done
            flags=(-I"$src/include")
            cp "$src"/include/*.h "$prefix/include/SDL2/"
            ;;
        SDL2_ttf)
            sources=("$src/SDL_ttf.c")
            flags=(-I"$prefix/include/SDL2" -I"$prefix/include/freetype2")
            cp "$src/SDL_ttf.h" "$prefix/include/SDL2/"
            ;;
        harfbuzz)
            sources=("$src/src/harfbuzz.cc")
            flags=(-DHAVE_FREETYPE=1 -I"$prefix/include/freetype2")
            mkdir -p "$prefix/include/harfbuzz"
            cp "$src"/src/hb.h "$src"/src/hb-*.h "$prefix/include/harfbuzz/"
            ;;
        bullet)
            local part
            for part in LinearMath BulletCollision BulletDynamics; do
                mapfile -t -O "${#sources[@]}" sources < <(find "$src/src/$part" -name '*.cpp' | sort)
                (cd "$src/src" && find "$part" -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
            done
            cp "$src"/src/btBulletCollisionCommon.h "$src"/src/btBulletDynamicsCommon.h "$prefix/include/bullet/"
            flags=(-I"$src/src")
            ;;
    esac
    local i=0 list=$build/sources
    : >"$list"
    for f in "${sources[@]}"; do
        printf '%s\t%s\n' "$f" "$build/$((i++)).o" >>"$list"
    done
    # shellcheck disable=SC2016  # expanded by the inner shell
    RS_FLAGS="${flags[*]}" quietly xargs -a "$list" -P "$jobs" -L 1 \
        sh -c 'emcc -O2 -DNDEBUG -w $RS_FLAGS -c "$1" -o "$2"' sh
    rm -f "$prefix/lib/lib$name.a"
    quietly emar rcs "$prefix/lib/lib$name.a" "$build"/*.o
}

# Builds one library unless the cache has it built from the same source and options.
build_dep() {
    local name=$1 source=$2
    shift 2
    local options=("$@")
    local stamp=$cache/stamps/$name
    local version
    setup_sources
    version=$(apt_src apt-cache showsrc --only-source "$source" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
    [ -n "$version" ] || {
        echo "web: no Debian source package $source" >&2
        exit 1
    }
    local want="$source $version ${options[*]}"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        return
    fi
    echo "web: building $name from Debian's $source $version"
    local began=$SECONDS
    local src=$cache/src/$source-${version#*:}
    if [ ! -d "$src" ]; then
        local tmp=$cache/src/.unpack-$source
        rm -rf "$tmp"
        mkdir -p "$tmp"
        (cd "$tmp" && quietly apt_src apt-get source -qq "$source=$version")
        local unpacked
        unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
        mv "$unpacked" "$src"
        rm -rf "$tmp"
        prepare_source "$source" "$src"
    fi
    local build=$cache/build/$name
    rm -rf "$build"
    if [ "${options[0]:-}" = direct ]; then
        compile_direct "$name" "$src" "$build"
        rm -rf "$build"
        mkdir -p "$(dirname "$stamp")"
        echo "$want" >"$stamp"
        echo "web: built $name in $((SECONDS - began)) s"
        return
    fi
    quietly emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        "${options[@]}"
    if [ "$name" = zlib ]; then
        # Only the static library: zlib's shared and static targets write the same libz.a, which
        # a parallel build of both races on, and its examples are of no use here.
        quietly cmake --build "$build" -j"$jobs" --target zlibstatic
        mkdir -p "$prefix/lib" "$prefix/include"
        cp "$build/libz.a" "$prefix/lib/"
        cp "$src/zlib.h" "$build/zconf.h" "$prefix/include/"
    else
        quietly cmake --build "$build" -j"$jobs"
        quietly cmake --install "$build"
    fi
    rm -rf "$build"
    mkdir -p "$(dirname "$stamp")"
    echo "$want" >"$stamp"
    echo "web: built $name in $((SECONDS - began)) s"
}

install_missing "${web_packages[@]}"
# emscripten's JavaScript tools need Debian's acorn, which a Node.js from elsewhere (a vendor's
# build, as some images carry) does not look for where Debian puts its modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
start=$(date +%s)
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
for dep in "${deps[@]}"; do
    # shellcheck disable=SC2086  # the options are words
    build_dep $dep
done

echo "web: building the game in build-web/"
quietly emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DRS_TESTS=OFF -DRS_WERROR=ON \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
quietly cmake --build build-web -j"$jobs" --target runestack_web
echo "web: built build-web/web/ in $(($(date +%s) - start)) s"
((build_only)) && exit 0

exec python3 "$root/tests/web/serve.py" "$root/build-web/web" --port "$port"
