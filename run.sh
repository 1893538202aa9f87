#!/usr/bin/env bash
# Installs what is missing, builds and starts tapbill on the embedded database beside the program.
set -euo pipefail
TAPBILL_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$TAPBILL_ROOT/scripts/common.sh"
BUILD_DIR=${TAPBILL_BUILD_DIR:-$TAPBILL_ROOT/build}

install_packages program
build_project "$BUILD_DIR" tapbill_program
exec "$BUILD_DIR/tapbill" "$@"
