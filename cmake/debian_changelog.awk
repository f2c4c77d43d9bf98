# Writes the packages' Debian changelog from the Markdown changelog: each
# "## VERSION - YYYY-MM-DD" section becomes one entry signed by `maintainer`,
# "### Title" a "[ Title ]" line, "- " a "* " item, continuation lines keep
# their place under the item. Releases of one day are signed at noon, the
# older ones a minute apart before it, since each entry must be later than
# the one below it. Run with -v package=... -v maintainer=...
function close_entry() {
  if (open) {
    sub(/\n+$/, "\n", body)
    printf "%s\n -- %s  %s\n\n", body, maintainer, signature
  }
  body = ""
}
/^## [0-9.]+ - [0-9-]+$/ {
  close_entry()
  minutes = 720 - same_day[$4]++
  command = sprintf("date -u -R -d '%s %02d:%02d'", $4, int(minutes / 60), minutes % 60)
  signature = ""
  command | getline signature
  close(command)
  if (signature == "") { print "not a date: " $4 > "/dev/stderr"; exit 1 }
  body = package " (" $2 ") unstable; urgency=medium\n\n"
  open = 1
  next
}
!open { next }
/^### / { sub(/^### /, ""); body = body "  [ " $0 " ]\n"; next }
/^- / { sub(/^- /, ""); body = body "  * " $0 "\n"; next }
/^$/ { if (body !~ /\n\n$/) body = body "\n"; next }
/^  / { body = body "  " $0 "\n"; next }
{ body = body "  " $0 "\n" }
END { close_entry() }
