# Shared by run.sh and test.sh: install what is missing, then configure and build.

# The Debian packages, in two sets. Nothing more: a package here is one the build, the tests or the
# program uses.
# program: what building the program and running it need.
TAPBILL_PACKAGES_PROGRAM=(
  # the build; the charts module asks for Qt's OpenGL modules, which need the GL headers; the data
  # layer links the SQLite and PostgreSQL client libraries itself
  build-essential cmake ninja-build ccache lld pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-serialport-dev libqt6opengl6-dev libgl-dev
  libshp-dev libsqlite3-dev libpq-dev
  # the program: its two database drivers, the Chinese fonts and Qt's own Chinese texts
  libqt6sql6-sqlite libqt6sql6-psql fonts-arphic-uming fonts-wqy-microhei qt6-translations-l10n
)
# tests: what only the tests add, a throwaway PostgreSQL server, the PDF tools that read what a
# report printed, and an X server with a window manager (and its screens set by xrandr) for the windows.
TAPBILL_PACKAGES_TESTS=(
  postgresql poppler-utils
  xvfb openbox x11-utils x11-xserver-utils
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null 2>&1; then sudo "$@"; else
    echo "需要 root 权限安装软件包：$*" >&2; return 1; fi
}

# install_packages <set>...: installs what is missing of the named sets (program, tests).
install_packages() {
  local wanted=() set missing=()
  for set in "$@"; do
    case "$set" in
      program) wanted+=("${TAPBILL_PACKAGES_PROGRAM[@]}") ;;
      tests) wanted+=("${TAPBILL_PACKAGES_TESTS[@]}") ;;
      *) echo "install_packages: unknown package set '$set'" >&2; return 1 ;;
    esac
  done
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The compiler cache's counters before the build, so that cache_report can say what this build took
# from the cache (several builds may share one cache: only the difference counts).
ccache_counters() {
  command -v ccache >/dev/null 2>&1 || return 0
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit += $2 }
    $1 == "cache_miss" { miss += $2 }
    END { print hit + 0, miss + 0 }'
}

# build_project <build folder> [target...]: configures when needed and builds the given targets, or
# everything without one.
build_project() {
  local build_dir="$1"
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  local jobs
  jobs=${TAPBILL_JOBS:-$(nproc 2>/dev/null || echo 2)}
  TAPBILL_CCACHE_BEFORE=$(ccache_counters)
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$TAPBILL_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
  TAPBILL_CCACHE_AFTER=$(ccache_counters)
}

# One line: how many of this build's compiles came from the compiler cache.
cache_report() {
  [ -n "${TAPBILL_CCACHE_BEFORE:-}" ] && [ -n "${TAPBILL_CCACHE_AFTER:-}" ] || return 0
  local h0 m0 h1 m1
  read -r h0 m0 <<<"$TAPBILL_CCACHE_BEFORE"
  read -r h1 m1 <<<"$TAPBILL_CCACHE_AFTER"
  local hits=$((h1 - h0)) misses=$((m1 - m0))
  local total=$((hits + misses))
  if [ "$total" -eq 0 ]; then
    echo "== compiler cache: nothing was compiled"
  else
    echo "== compiler cache: $hits of $total compiles taken from the cache ($((100 * hits / total)) %), $misses compiled"
  fi
}
