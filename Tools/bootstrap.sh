#!/usr/bin/env bash
# Set-up of a fresh machine for the demo: installs the Debian packages of
# Tools/packages.txt's [player] section (only those missing) and builds, in
# build/, what the demo run needs and nothing more: the player, the demo
# data folder build/Data and the managed assemblies (the kavex_demo target).
# Tools/test.sh builds the rest of build/ and the other trees.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# shellcheck source=Tools/trees.sh
. Tools/trees.sh

Tools/install-packages.sh player
kavex_tree build --target kavex_demo
