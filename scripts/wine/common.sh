# shellcheck shell=sh
# Shared by run and environment: the pinned settings of every Wine process of
# one test run. Its Wine environment lives in one directory (its "home"):
#   prefix/   the Wine prefix (32-bit)
#   tmp/      TMPDIR of every call (wineserver's socket is found through it)
#   display   the X display number, while the environment's Xvfb runs
#   xvfb.pid  the process id of that Xvfb
# Source it after setting zelvor_wine_home.

zelvor_wine_env() {
    : "${zelvor_wine_home:?}"
    export WINEPREFIX="$zelvor_wine_home/prefix"
    export WINEARCH=win32
    export WINEDEBUG=-all,err+module,err+winediag
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export LC_ALL=C.UTF-8
    export TMPDIR="$zelvor_wine_home/tmp"
    mkdir -p "$TMPDIR"
    if [ -s "$zelvor_wine_home/display" ]; then
        DISPLAY=":$(cat "$zelvor_wine_home/display")"
        export DISPLAY
    else
        unset DISPLAY
    fi
}

# Starts wineserver for the prefix unless one runs already (then it returns 2),
# to stay up for $1 seconds after its last client, or for good when $1 is empty.
# Its output goes nowhere: a server that inherited a caller's pipe would keep
# that pipe open for as long as it lives.
zelvor_wine_server() {
    wineserver "-p$1" </dev/null >/dev/null 2>&1 || true
}
