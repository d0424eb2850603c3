#!/usr/bin/env bash
# The composer as a user drives it: started with a sim on its command line,
# Create PDF pressed with its keyboard accelerator (Alt+C), the save dialog
# confirmed with Enter. The PDF must pass the readers and hold the text.
# Usage: e2e_create_pdf.sh PROGRAM EXAMPLES
program=$1 examples=$2
. "$(dirname "$0")/xsession.sh"

cp -r "$examples" "$work/pub"
settings "$work/pub"
cd "$work/pub"
"$program" tour.sim >"$work/composer.log" 2>&1 &
pids+=($!)
workspace=$(wait_window "Korvel Composer: tour.sim")
sleep 1
xdotool windowactivate --sync "$workspace" 2>/dev/null || true
xdotool key --window "$workspace" alt+c
dialog=$(wait_window "Create PDF")
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
# Typed at the focused dialog: Return closes it on the key press, and a
# release sent to its window by name would find it gone.
xdotool key Return
wait_file "$work/pub/new.pdf"
wait_window "new.pdf" >/dev/null
qpdf --check "$work/pub/new.pdf" >/dev/null
text=$(pdftotext "$work/pub/new.pdf" - 2>/dev/null)
grep -q "A tour of Korvel" <<<"$text" || { echo "the PDF lacks its text"; exit 1; }
pdfinfo "$work/pub/new.pdf" | grep -q "^Pages: *[1-9]"
echo "created $(pdfinfo "$work/pub/new.pdf" | grep ^Pages)"
