# Shared by the workbench's tests with keys on standard input: the DOS key codes they type,
# running the workbench with them, and what its screens and files show afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/batch_common.bash"
export LC_ALL=C.UTF-8

# shellcheck disable=SC2034  # each script types some of them
down='\0P' up='\0H' home='\0G' f10='\0D' f2='\0<' esc='\033' altd='\0 '

# play KEYS [ARG...]: the workbench with the keys; leaves status, out, err and dump (every
# screen it waited on a key with).
play() {
  local keys=$1
  shift
  rm -f dump
  set +e
  printf '%b' "$keys" | VB_SCREEN_DUMP="$tmp/dump" "$prog" "$@" >out 2>err
  status=$?
  set -e
}
dumped() { grep -qF -- "$1" dump || fail "${2:-no screen} showed '$1'"; }
never() { grep -qF -- "$1" dump && fail "${2:-a screen} showed '$1'"; true; }
# Does the display file hold the frame? (velbrick --run answers 2 when it does not.)
stored() {
  local s=0
  printf 'x' | "$prog" --run "$1" "$2" >/dev/null 2>&1 || s=$?
  [ "$s" != 2 ]
}
# Lines of a text file without their CR.
lines() { tr -d '\r' <"$1"; }
