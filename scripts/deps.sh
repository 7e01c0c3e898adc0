# Debian packages the build and the tests need (the tests also run ffmpeg,
# Xvfb, xdotool and xwd); sourced by the scripts.
TARVEK_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev
  libsdl2-dev libepoxy-dev libopenal-dev
  libgl1-mesa-dri libegl-mesa0 libegl1
  libavformat-dev libavcodec-dev libswscale-dev
  libmpeg2-4-dev liblzo2-dev libunwind-dev
  clang libclang-rt-14-dev lld python3-clang
  ffmpeg
  xvfb xdotool x11-apps
)

tarvek_install_deps() {
  local missing=()
  for p in "${TARVEK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# The compiler cache is shared by every checkout of the tree: paths below the
# source root are hashed relative to it, and the build folder is not hashed,
# so a fresh clone elsewhere reuses what an earlier build compiled.
tarvek_use_ccache() {
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
}
