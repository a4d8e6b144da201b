#!/usr/bin/env bash
# check-recovery.sh BUILD_DIR OUT_DIR
# The recovery of unsaved work in the real window, as a user meets it, under a
# virtual X display (run it inside xvfb-run -a -s "-screen 0 1280x900x24"):
#  1. open a card file, paste a label from the X clipboard and drag an item, wait
#     3 s and kill -9 the program: the card file is unchanged; start again with
#     the same settings folder: the dialog is up; Enter (復元) and Ctrl+S write
#     the card file with the pasted label and the moved item;
#  2. a normal save and exit leave the recovery folder empty;
#  3. two windows killed together: the next start restores both, each its own.
# Screenshots of each step go to OUT_DIR.
set -euo pipefail
build="$1" out="$2"
program="$build/src/app/cardcal"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out"
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
recovery="$XDG_STATE_HOME/cardcal/recovery"
fail() { echo "FAIL: $*" >&2; exit 1; }
shot() { import -window root "$out/$1.png"; }
card_files() { find "$recovery" -name '*.kcrd' 2>/dev/null | wc -l; }
# The window of a process, once it is mapped.
window_of() { xdotool search --sync --all --onlyvisible --pid "$1" --class cardcal | head -1; }
# A value of the first entry of class $2 in card file $1.
value_of() { grep -a -A14 "ClassName=$2" "$1" | grep -a -m1 "^$3=" | tr -d '\r'; }

# Text on the X clipboard, held by a small Tk program for five minutes.
python3 - "貼り付けた名前" <<'PY' &
import sys, tkinter
root = tkinter.Tk(); root.withdraw()
root.clipboard_clear(); root.clipboard_append(sys.argv[1]); root.update()
root.after(300000, root.destroy); root.mainloop()
PY
sleep 1

# ---- 1. kill -9 after a paste and a drag, restore, save ---------------------------
cp "$here/../../examples/qr-card.kcrd" "$work/card.kcrd"
before="$(md5sum < "$work/card.kcrd")"
qr_before="$(value_of "$work/card.kcrd" TMyCardQrCode Left)"
"$program" "$work/card.kcrd" &
app=$!
window="$(window_of $app)"
xdotool windowfocus --sync "$window"
sleep 1
xdotool key ctrl+v
sleep 0.5
# The card's corner is at (12, 80) of the screen, 200 % is 7.56 pixels a
# millimetre: the QR code's centre (63.5, 38.5 mm) is at (492, 371). Drag it
# 10 mm to the left: a click selects it, a drag of its frame moves it.
x=492 y=371
xdotool mousemove $x $y click 1
sleep 1
xdotool mousedown 1 sleep 0.2 mousemove $((x - 20)) $y sleep 0.2 \
  mousemove $((x - 76)) $y sleep 0.2 mouseup 1
sleep 3
shot 1-before-kill
kill -9 $app; wait $app 2>/dev/null || true
[ "$(md5sum < "$work/card.kcrd")" = "$before" ] || fail "the card file changed before 保存"
[ "$(card_files)" = 1 ] || fail "expected one recovery file, found $(card_files)"

"$program" &
app=$!
sleep 3
shot 1-dialog
xdotool key Return
sleep 1
title="$(xdotool getwindowname "$(window_of $app)")"
echo "title after 復元: $title"
[[ "$title" == card.kcrd\** ]] || fail "title \"$title\" has no modified mark"
xdotool key ctrl+s
sleep 1
shot 1-saved
grep -aq "Caption=貼り付けた名前" "$work/card.kcrd" || fail "the pasted label was not saved"
qr_after="$(value_of "$work/card.kcrd" TMyCardQrCode Left)"
[ "$qr_after" != "$qr_before" ] || fail "the QR code did not move ($qr_before)"
echo "QR code $qr_before -> $qr_after, pasted label saved"

# ---- 2. a normal save and exit leave nothing -------------------------------------
xdotool key ctrl+v
sleep 3
[ "$(card_files)" = 1 ] || fail "no recovery file after a change"
xdotool key ctrl+s
sleep 0.5
shot 2-saved-again
xdotool windowfocus --sync "$(window_of $app)"
xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && { shot 2-not-closed; fail "the window did not close"; }
left="$(ls -A "$recovery")"
[ -z "$left" ] || fail "left in the recovery folder: $left"
echo "save and exit: recovery folder empty"

# ---- 3. two windows killed together -----------------------------------------------
cp "$here/../../examples/member-card.kcrd" "$work/first.kcrd"
cp "$here/../../examples/tategaki-card.kcrd" "$work/second.kcrd"
pids=()
for name in first second; do
  "$program" "$work/$name.kcrd" &
  pids+=($!)
  w="$(window_of $!)"
  xdotool windowfocus --sync "$w"
  sleep 1
  xdotool key ctrl+v
  sleep 0.5
  shot "3-pasted-$name"
done
sleep 3
shot 3-two-windows
[ "$(card_files)" = 2 ] || fail "expected two recovery files, found $(card_files)"
kill -9 "${pids[@]}"; wait "${pids[@]}" 2>/dev/null || true

"$program" &
app=$!
sleep 3
shot 3-dialog
xdotool key Return
sleep 3
shot 3-restored
titles="$(for w in $(xdotool search --onlyvisible --class cardcal); do xdotool getwindowname "$w"; done | sort)"
echo "windows after 復元:"; echo "$titles"
grep -q '^first.kcrd\*' <<<"$titles" || fail "first.kcrd was not restored"
grep -q '^second.kcrd\*' <<<"$titles" || fail "second.kcrd was not restored"
echo "all recovery checks passed"
