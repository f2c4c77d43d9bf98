# Fails when an #include crosses the layers: app/ -> toolkit parts ->
# toolkit/console, nothing upward or sideways. Run by ctest as
#   cmake -DSOURCE_DIR=<repository> -P cmake/check_layers.cmake
#
# Each directory lists the project directories its files may include from.
# From outside a toolkit part only that part's public header may be
# included; its other headers are private to it, except the few it shares
# with the toolkit's other parts (never with app/ or outside projects). Test files (*_test.cc,
# *_fuzz.cc and testing/) may also include testing/ and gtest/.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<repository> -P check_layers.cmake")
endif()

set(toolkit_parts toolkit/console toolkit/editor toolkit/calc toolkit/listing toolkit/windows)
set(allowed_toolkit/console toolkit/console)
set(allowed_toolkit/editor toolkit/editor toolkit/console)
set(allowed_toolkit/calc toolkit/calc toolkit/editor toolkit/console)
set(allowed_toolkit/listing toolkit/listing toolkit/console)
set(allowed_toolkit/windows toolkit/windows toolkit/console)
set(allowed_app app ${toolkit_parts})
set(allowed_examples ${toolkit_parts})
set(allowed_bench app ${toolkit_parts})
set(allowed_consumers ${toolkit_parts})
# Test support may use the public headers in its inline helpers; its
# compiled library calls nothing of the toolkit, so every test binary links.
set(allowed_testing testing ${toolkit_parts})

# The one header each part shows to the layers above it.
set(public_toolkit/console toolkit/console/console.h)
set(public_toolkit/editor toolkit/editor/editor.h)
set(public_toolkit/calc toolkit/calc/calc.h)
set(public_toolkit/listing toolkit/listing/listing.h)
set(public_toolkit/windows toolkit/windows/shell.h)

# Private headers shared with the other toolkit parts: the caret notation
# that the console's messages and the listing show names in.
set(shared_toolkit/console toolkit/console/caret_internal.h)

set(project_roots app bench consumers examples testing toolkit)
set(violations "")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/*.cc ${SOURCE_DIR}/app/*.h
     ${SOURCE_DIR}/bench/*.cc ${SOURCE_DIR}/bench/*.h
     ${SOURCE_DIR}/consumers/*.cc ${SOURCE_DIR}/consumers/*.h
     ${SOURCE_DIR}/examples/*.cc ${SOURCE_DIR}/examples/*.h
     ${SOURCE_DIR}/testing/*.cc ${SOURCE_DIR}/testing/*.h
     ${SOURCE_DIR}/toolkit/*.cc ${SOURCE_DIR}/toolkit/*.h)

foreach(source IN LISTS sources)
  # The layer of a file: its toolkit part, or its top directory.
  if(source MATCHES "^(toolkit/[^/]+)/")
    set(layer ${CMAKE_MATCH_1})
  else()
    string(REGEX MATCH "^[^/]+" layer ${source})
  endif()
  if(NOT DEFINED allowed_${layer})
    list(APPEND violations "${source}: no layer rule for directory ${layer}")
    continue()
  endif()
  get_filename_component(name ${source} NAME)
  set(test_file FALSE)
  if(name MATCHES "_(test|fuzz)\\.cc$" OR layer STREQUAL "testing")
    set(test_file TRUE)
  endif()

  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    if(included MATCHES "\\.\\.")
      list(APPEND violations "${source}: relative include ${included}")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" root "${included}")
    if(root STREQUAL "gtest" OR root STREQUAL "gmock")
      if(NOT test_file)
        list(APPEND violations "${source}: ${included} outside a test")
      endif()
      continue()
    endif()
    if(NOT included MATCHES "/" OR NOT root IN_LIST project_roots)
      continue()  # a system header, or one beside the file
    endif()
    if(root STREQUAL "testing")
      if(NOT test_file)
        list(APPEND violations "${source}: ${included} outside a test")
      endif()
      continue()
    endif()
    if(included MATCHES "^(toolkit/[^/]+)/")
      set(target_layer ${CMAKE_MATCH_1})
    else()
      set(target_layer ${root})
    endif()
    if(NOT target_layer IN_LIST allowed_${layer})
      list(APPEND violations "${source}: ${included} (${layer} may not include ${target_layer})")
    elseif(NOT target_layer STREQUAL layer AND DEFINED public_${target_layer}
           AND NOT included IN_LIST public_${target_layer}
           AND NOT (layer MATCHES "^toolkit/" AND included IN_LIST shared_${target_layer}))
      list(APPEND violations "${source}: ${included} is private to ${target_layer}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " report)
  message(FATAL_ERROR "Includes crossing the layers:\n  ${report}")
endif()
list(LENGTH sources checked)
message(STATUS "${checked} files, every include runs downward")
