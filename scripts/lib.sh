# shellcheck shell=bash
# Shell pieces the set-up scripts share (scripts/setup.sh, scripts/web.sh). Source it after
# setting `log_prefix`, the word their lines start with.

# Runs a command quietly: nothing shows when it succeeds; the whole output of a failed step
# does, and the script stops.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        echo "${log_prefix:-runestack}: failed: $*" >&2
        exit 1
    fi
    rm -f "$log"
}

# The Debian packages among "$@" that are not installed, one a line.
missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

# Installs the Debian packages "$@" (as root, or through sudo).
apt_install() {
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}
