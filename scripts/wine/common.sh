# shellcheck shell=sh
# Shared by run and environment: the pinned settings of every Wine process of
# one test run. Its Wine environment lives in one directory (its "home"):
#   prefix/   the Wine prefix (32-bit)
#   tmp/      TMPDIR of every call (wineserver's socket is found through it)
#   locales/  the locales of the code pages beyond 1252 (ru_RU: 1251, ja_JP: 932,
#             hi_IN: 65001)
#   display   the X display number, while the environment's Xvfb runs
#   xvfb.pid  the process id of that Xvfb
# Source it after setting zelvor_wine_home.

zelvor_wine_env() {
    : "${zelvor_wine_home:?}"
    export WINEPREFIX="$zelvor_wine_home/prefix"
    export WINEARCH=win32
    export WINEDEBUG=-all,err+module,err+winediag
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The ANSI code page of a Wine process comes from its locale: C.UTF-8 gives
    # 1252; a test of another code page names its locale in ZELVOR_WINE_LOCALE,
    # found among those that `environment start` makes in locales/.
    if [ -n "${ZELVOR_WINE_LOCALE:-}" ]; then
        export LOCPATH="$zelvor_wine_home/locales"
    fi
    export LC_ALL="${ZELVOR_WINE_LOCALE:-C.UTF-8}"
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
