# Fails unless every manual page in PAGES names release VERSION in its title
# line (.TH NAME SECTION DATE "tavorin VERSION" ...).
foreach(page ${PAGES})
  file(STRINGS ${page} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"tavorin ${VERSION}\"")
    message(FATAL_ERROR "${page}: the title line does not name tavorin ${VERSION}: ${title}")
  endif()
endforeach()
