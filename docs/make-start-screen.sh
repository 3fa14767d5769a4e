#!/usr/bin/env bash
# Remakes docs/start-screen.png, the start screen shown in the README: lmd run headless in
# a directory with a few sample scenes and the logo, its screen written by the script step
# `shot`. Usage: docs/make-start-screen.sh [path/to/lmd] (default: build/release/lmd).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lmd=${1:-$root/build/release/lmd}
[ -x "$lmd" ] || { echo "make-start-screen.sh: no program at $lmd (build it first)" >&2; exit 1; }
logo=$root/assets/BILD.BMP
[ -f "$logo" ] || { echo "make-start-screen.sh: no logo at $logo" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenes=$work/drive/SCENES
mkdir -p "$scenes/TEXTURES" "$scenes/OLD"
cp "$logo" "$scenes/BILD.BMP"
if compgen -G "$root/assets/SCENES/*.POV" >/dev/null; then
  cp "$root"/assets/SCENES/*.POV "$scenes/"
else
  for name in CHESS GLASS ROOM SPHERES; do : >"$scenes/$name.POV"; done
fi
printf 'shot %s\nkey Esc\n' "$work/start.png" >"$work/script"

(cd "$scenes" && LMD_VIDEO=headless LMD_INPUT="$work/script" LMD_DRIVES="C=$work/drive" "$lmd")
cp "$work/start.png" "$root/docs/start-screen.png"
echo "wrote docs/start-screen.png"
