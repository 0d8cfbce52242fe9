# Sourced by the scripts that run the page's toolchain: puts the project's own Node 20 (and npm run on
# it) first on PATH when setup.sh installed one, which it does only where the system's Node.js is older
# than the toolchain needs.
tavlo_node_bin="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node20/bin"
if [ -x "$tavlo_node_bin/node" ]; then
  export PATH="$tavlo_node_bin:$PATH"
fi
unset tavlo_node_bin
