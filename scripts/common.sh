# Shared by run.sh and test.sh: install what is missing, then configure and build.

# Every Debian package the build, the tests and the running program need.
TAPBILL_PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools
  libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 libqt6opengl6-dev libgl-dev
  libshp-dev libfreexl-dev libminizip-dev libxlsxwriter-dev libsqlite3-dev libpq-dev
  postgresql
  fonts-arphic-uming fonts-wqy-microhei qt6-translations-l10n
  xvfb xauth poppler-utils socat
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null 2>&1; then sudo "$@"; else
    echo "需要 root 权限安装软件包：$*" >&2; return 1; fi
}

install_packages() {
  local missing=()
  for p in "${TAPBILL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build_project() {
  local build_dir="$1"
  local jobs
  jobs=${TAPBILL_JOBS:-$(nproc 2>/dev/null || echo 2)}
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$TAPBILL_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build_dir" -j "$jobs"
}
