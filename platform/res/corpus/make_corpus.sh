#!/bin/bash
# Writes the resource reader's corpus: good/ holds well-formed resource
# files (seeds for the fuzzer), broken/ holds one malformation per file (the
# broken-resource test expects each to be refused with a clear error).
# Run from anywhere; needs the resource compiler for the good file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
pad4() { local n=$1; while (( n % 4 )); do printf '\0'; n=$((n + 1)); done; }

marker() { le32 0; le32 32; le16 0xFFFF; le16 0; le16 0xFFFF; le16 0; le32 0; le16 0; le16 0; le32 0; le32 0; }
# entry TYPE NAME LANGUAGE FILE [DECLARED_SIZE]
entry() {
  local size; size=$(stat -c %s "$4")
  le32 "${5:-$size}"; le32 32; le16 0xFFFF; le16 "$1"; le16 0xFFFF; le16 "$2"
  le32 0; le16 0x1030; le16 "$3"; le32 0; le32 0
  cat "$4"; pad4 "$size"
}

# An extended dialog template without a font: 100 x 50 units, caption "T".
dialog() {
  le16 1; le16 0xFFFF; le32 0; le32 0; le32 0x90C80080; le16 0
  le16 0; le16 0; le16 100; le16 50; le16 0; le16 0; le16 0x54; le16 0
}
# An 8 x 8 one-bit icon image with an all-clear mask.
icon8() {
  local bpp=${1:-1}
  le32 40; le32 8; le32 16; le16 1; le16 "$bpp"; le32 0; le32 64; le32 0; le32 0; le32 2; le32 0
  le32 0; le32 0x00FFFFFF
  for _ in $(seq 8); do le32 0x000000AA; done
  for _ in $(seq 8); do le32 0; done
}
group() { le16 0; le16 1; le16 "${1:-1}"; printf '\x08\x08\x02\x00'; le16 1; le16 1; le32 112; le16 1; }
# Version information: the root block with its fixed part, then CHILD.
version() {
  local signature=$1 child_file=$2
  local child_size; child_size=$(stat -c %s "$child_file")
  le16 $((92 + child_size)); le16 52; le16 0
  printf 'V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0'; le16 0
  le32 "$signature"; le32 0x10000; for _ in $(seq 11); do le32 0; done
  cat "$child_file"
}

dialog >"$tmp/dialog"
icon8 >"$tmp/icon"
group >"$tmp/group"
: >"$tmp/nochild"

# A well-formed file made by the resource compiler.
icon8 >"$tmp/img"
{ le16 0; le16 1; le16 1; printf '\x08\x08\x02\x00'; le16 1; le16 1; le32 112; le32 22; cat "$tmp/img"; } >"$tmp/t.ico"
cat >"$tmp/good.rc" <<'RC'
1 DIALOGEX 0, 0, 100, 50
STYLE 0x90C800C0
CAPTION "Good"
FONT 8, "Sans", 0, 0, 1
BEGIN
END
7 ICON "t.ico"
1 VERSIONINFO
 FILEVERSION 1,2,3,4
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "ProductName", "Good\0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
(cd "$tmp" && x86_64-w64-mingw32-windres --preprocessor=cpp -O res -i good.rc -o "$here/good/small.res")

b=$here/broken
: >"$b/empty.res"
{ entry 5 1 0x409 "$tmp/dialog"; } >"$b/no_marker.res"
{ marker; le32 0; le32 16; le16 0xFFFF; le16 5; le16 0xFFFF; le16 1; le32 0; } >"$b/header_too_small.res"
{ marker; le32 0; le32 34; le16 0xFFFF; le16 5; le16 0xFFFF; le16 1; le32 0; le16 0; le16 0; le32 0; le32 0; le16 0; } >"$b/header_unaligned.res"
{ marker; entry 5 1 0x409 "$tmp/dialog" 4000; } >"$b/data_past_end.res"
{ marker; le32 0; le32 32; le16 0xFFFF; le16 5; for _ in $(seq 10); do printf 'A\0'; done; } >"$b/name_unterminated.res"
head -c 20 "$tmp/dialog" >"$tmp/short_dialog"
{ marker; entry 5 1 0x409 "$tmp/short_dialog"; } >"$b/dialog_truncated.res"
{ le16 0; tail -c +3 "$tmp/dialog"; } >"$tmp/classic"
{ marker; entry 5 1 0x409 "$tmp/classic"; } >"$b/dialog_not_extended.res"
{ head -c 30 "$tmp/dialog"; printf 'A\0B\0'; } >"$tmp/open_caption"
{ marker; entry 5 1 0x409 "$tmp/open_caption"; } >"$b/dialog_caption_unterminated.res"
group 0 >"$tmp/group0"
{ marker; entry 14 1 0 "$tmp/group0"; } >"$b/icon_group_empty.res"
{ marker; entry 14 1 0 "$tmp/group"; } >"$b/icon_group_image_missing.res"
icon8 3 >"$tmp/icon3"
{ marker; entry 3 1 0 "$tmp/icon3"; entry 14 1 0 "$tmp/group"; } >"$b/icon_bad_depth.res"
head -c 100 "$tmp/icon" >"$tmp/icon_short"
{ marker; entry 3 1 0 "$tmp/icon_short"; entry 14 1 0 "$tmp/group"; } >"$b/icon_truncated.res"
version 0x12345678 "$tmp/nochild" >"$tmp/v_sig"
{ marker; entry 16 1 0x409 "$tmp/v_sig"; } >"$b/version_bad_signature.res"
{ le16 200; le16 0; le16 1; printf 'X\0\0\0'; } >"$tmp/big_child"
version 0xFEEF04BD "$tmp/big_child" >"$tmp/v_child"
{ marker; entry 16 1 0x409 "$tmp/v_child"; } >"$b/version_child_overrun.res"
