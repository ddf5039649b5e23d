#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what the desktop needs: the program,
# its menu entry, the drawing file type, the icons and the manual.
#   tools/check-install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check-install.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

DESTDIR= cmake --install "$build" --prefix "$prefix" > "$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; fail "cmake --install failed"; }

for f in bin/figura share/applications/figura.desktop share/mime/packages/figura.xml \
         share/icons/hicolor/scalable/apps/figura.svg \
         share/icons/hicolor/scalable/mimetypes/application-x-figura.svg \
         share/figura/manual/index.html \
         share/figura/manual/pictures/perpendicular.png; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/figura" ] || fail "bin/figura is not executable"
# Every page of the manual in the sources is installed.
for page in "$(dirname "$0")"/../docs/manual/*.html; do
  [ -f "$prefix/share/figura/manual/$(basename "$page")" ] || fail "manual page $(basename "$page") not installed"
done

desktop-file-validate "$prefix/share/applications/figura.desktop" || fail "the .desktop file is not valid"
grep -q '^MimeType=application/x-figura;$' "$prefix/share/applications/figura.desktop" ||
  fail "the .desktop file does not claim the drawing type"

# The shared MIME database accepts the type: it reports errors without failing, so its
# output is read.
mime=$prefix/share/mime
xmllint --noout "$mime/packages/figura.xml" || fail "figura.xml is not well-formed"
out=$(update-mime-database -V "$mime" 2>&1) || fail "update-mime-database failed: $out"
if grep -qiE 'error|warning|unknown' <<<"$out"; then
  echo "$out" >&2
  fail "update-mime-database complained about figura.xml"
fi
grep -q '^50:application/x-figura:\*\.fir$' "$mime/globs2" || fail "no *.fir glob in the database"
grep -aq 'application/x-figura' "$mime/magic" || fail "no magic for drawings in the database"
[ -f "$mime/application/x-figura.xml" ] || fail "the type is not in the database"

# The installed program runs from its new place.
"$prefix/bin/figura" --dump "$(dirname "$0")/../examples/altitudes.FIR" > /dev/null ||
  fail "the installed program does not run"
echo "check-install: all installed files present and valid"
