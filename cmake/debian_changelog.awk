# Writes the packages' Debian changelog from the Markdown changelog: each
# "## VERSION - YYYY-MM-DD" section becomes one entry signed by `maintainer`,
# "### Title" a "[ Title ]" line, "- " a "* " item, continuation lines keep
# their place under the item. Run with -v package=... -v maintainer=...
function close_entry() {
  if (open) {
    sub(/\n+$/, "\n", body)
    printf "%s\n -- %s  %s\n\n", body, maintainer, signature
  }
  body = ""
}
/^## [0-9.]+ - [0-9-]+$/ {
  close_entry()
  command = "date -u -R -d '" $4 " 12:00'"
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
