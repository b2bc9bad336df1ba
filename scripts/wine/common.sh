# shellcheck shell=sh
# Shared by run and environment: the pinned settings of every Wine process of
# one test run. Its Wine environment lives in one directory (its "home"):
#   prefix/   the Wine prefix, 32-bit or 64-bit
#   arch      win32 or win64: the kind of prefix and of programs (win32 when absent)
#   tmp/      TMPDIR of every call (wineserver's socket is found through it)
#   locales/  the locales of the code pages beyond 1252 (ru_RU: 1251, ja_JP: 932,
#             hi_IN: 65001)
#   display   the X display number, while the environment's Xvfb runs
#   xvfb.pid  the process id of that Xvfb
# Source it after setting zelvor_wine_home.

# Debian's 64-bit Wine loader. The wine script always tries the 32-bit loader
# first, which cannot start where the machine runs no 32-bit x86 code, so a
# 64-bit environment calls this one directly.
zelvor_wine64_loader() {
    command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64
}

# Sets the environment of every Wine process and zelvor_wine_loader, the
# program that starts them (wine for win32, the 64-bit loader for win64).
zelvor_wine_env() {
    : "${zelvor_wine_home:?}"
    zelvor_wine_arch=win32
    if [ -s "$zelvor_wine_home/arch" ]; then
        zelvor_wine_arch=$(cat "$zelvor_wine_home/arch")
    fi
    case $zelvor_wine_arch in
    win32) zelvor_wine_loader=wine ;;
    win64)
        zelvor_wine_loader=$(zelvor_wine64_loader)
        # The loader through which Wine starts the programs' own child processes.
        export WINELOADER="$zelvor_wine_loader"
        ;;
    *)
        echo "Wine environment $zelvor_wine_home: unknown arch '$zelvor_wine_arch'" >&2
        return 1
        ;;
    esac
    export WINEPREFIX="$zelvor_wine_home/prefix"
    export WINEARCH="$zelvor_wine_arch"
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
