# The layers of the tree, stated once: app/ -> toolkit parts ->
# toolkit/console, nothing upward or sideways. Three readers build on this
# table and nothing else: the parts' libraries (tavorin_add_part in
# toolkit/CMakeLists.txt link each part with the parts it uses), the install
# (install.cmake installs each part's public header) and the include check
# (check_layers.cmake, run as a script: so only plain commands here).
#
# A toolkit part is the directory toolkit/NAME. Its row gives:
#   USES    the parts below it that it may call and include;
#   PUBLIC  its one public header: the only one of its headers the layers
#           above may include, and the one installed;
#   SHARED  private headers it shares with the toolkit's other parts, never
#           with app/ or outside projects.
# Adding a part: a row here (below the parts it uses), its directory with a
# CMakeLists.txt calling tavorin_add_part, and an add_subdirectory line in
# toolkit/CMakeLists.txt.
#
# Defines TAVORIN_PARTS (the parts, in the order of their rows) and, for each
# part, TAVORIN_PART_<NAME>_USES, _PUBLIC and _SHARED (file names in the
# part's directory); TAVORIN_OUTER_LAYERS and TAVORIN_OUTER_<DIR>_INCLUDES.
set(TAVORIN_PARTS "")
function(tavorin_part name)
  cmake_parse_arguments(arg "" "PUBLIC" "USES;SHARED" ${ARGN})
  if(NOT arg_PUBLIC OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "layers.cmake: part ${name}: a PUBLIC header, USES and SHARED only")
  endif()
  foreach(used IN LISTS arg_USES)
    if(NOT used IN_LIST TAVORIN_PARTS)
      message(FATAL_ERROR "layers.cmake: part ${name} uses ${used}, which has no row above it")
    endif()
  endforeach()
  set(TAVORIN_PARTS ${TAVORIN_PARTS} ${name} PARENT_SCOPE)
  set(TAVORIN_PART_${name}_USES ${arg_USES} PARENT_SCOPE)
  set(TAVORIN_PART_${name}_PUBLIC ${arg_PUBLIC} PARENT_SCOPE)
  set(TAVORIN_PART_${name}_SHARED ${arg_SHARED} PARENT_SCOPE)
endfunction()

# The Unicode part, at the bottom, holds what every layer needs of UTF-8 text
# (decoding, widths, grapheme clusters) and nothing else; its data comes
# from utf8proc (toolkit/CMakeLists.txt finds it).
# The console shares two private headers with the other parts: the caret
# notation that its messages and the listing show names in, and what every
# part writes alike (the line buffer's size, the checked allocation, how a
# fatal failure ends, ASCII lower case).
#            part     may use            public header    shared with the other parts
tavorin_part(unicode                     PUBLIC unicode.h)
tavorin_part(console USES unicode        PUBLIC console.h SHARED caret_internal.h
                                                                 toolkit_internal.h)
tavorin_part(editor  USES console unicode PUBLIC editor.h)
tavorin_part(calc    USES editor console unicode PUBLIC calc.h)
tavorin_part(listing USES console        PUBLIC listing.h)
tavorin_part(windows USES console        PUBLIC shell.h)

# Outside the toolkit: each top directory and the directories its files may
# include from, "toolkit" standing for every part through its public header
# and "toolkit-private" for every part through any of its headers. Test
# support may use the public headers in its inline helpers; its compiled
# library calls nothing of the toolkit, so every test binary links. The fuzz
# targets drive the code they check through its private headers too, and use
# the test support: so they have a directory of their own, and no product
# directory depends on testing/.
set(TAVORIN_OUTER_LAYERS "")
function(tavorin_outer_layer directory)
  set(TAVORIN_OUTER_LAYERS ${TAVORIN_OUTER_LAYERS} ${directory} PARENT_SCOPE)
  set(TAVORIN_OUTER_${directory}_INCLUDES ${ARGN} PARENT_SCOPE)
endfunction()

#                  directory  may include
tavorin_outer_layer(app       app toolkit)
tavorin_outer_layer(bench     app toolkit)
tavorin_outer_layer(consumers toolkit)
tavorin_outer_layer(examples  toolkit)
tavorin_outer_layer(fuzz      app testing toolkit-private)
tavorin_outer_layer(testing   testing toolkit)
