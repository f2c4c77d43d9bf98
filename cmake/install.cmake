# Installation and the Debian packages.
#
# Two components, one per Debian package made by `cpack -G DEB`:
#   tavorin                 the program, tavorin(1), its changelog and copyright;
#   libtavorin-toolkit-dev  the static toolkit, its public headers (under their
#                           toolkit/... paths), a CMake package, a pkg-config
#                           file and tavorin-toolkit(3).
# Configure with -DCMAKE_INSTALL_PREFIX=/usr to build the packages: the
# library then goes to the multiarch directory (lib/<triplet>, from
# GNUInstallDirs), as Debian expects.
include(CMakePackageConfigHelpers)

set(TAVORIN_DEV_PACKAGE libtavorin-toolkit-dev)
set(tavorin_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc)

install(TARGETS tavorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tavorin)
install(TARGETS tavorin_toolkit EXPORT tavorinTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# A stripped install (cpack, cmake --install --strip) also drops what Debian
# strips: the compiler's .comment and .note sections, and the library's
# debugging sections.
function(tavorin_strip_more file component options)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" ${options}
        --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\")
    endif()" COMPONENT ${component})
endfunction()
tavorin_strip_more(${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tavorin> tavorin "")
tavorin_strip_more(${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:tavorin_toolkit> dev
                   "--strip-debug --enable-deterministic-archives")
# One public header per part, as the layer table names it; everything else
# in toolkit/ is private.
include(${PROJECT_SOURCE_DIR}/cmake/layers.cmake)
foreach(part IN LISTS TAVORIN_PARTS)
  install(FILES ${PROJECT_SOURCE_DIR}/toolkit/${part}/${TAVORIN_PART_${part}_PUBLIC}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/toolkit/${part} COMPONENT dev)
endforeach()

install(EXPORT tavorinTargets NAMESPACE tavorin::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavorin COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavorinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavorinConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavorin)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavorinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavorinConfig.cmake
              ${PROJECT_BINARY_DIR}/tavorinConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavorin COMPONENT dev)

# pkg-config: plain paths under the prefix the tree is installed to, which
# is known only when it is installed (cmake --install --prefix, cpack's
# /usr). The file is made in two steps: everything but the prefix when the
# build is configured, the prefix at install time.
set(TAVORIN_PC_PREFIX "@TAVORIN_INSTALL_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavorin-toolkit.pc.in
               ${PROJECT_BINARY_DIR}/tavorin-toolkit.pc.in @ONLY)
install(CODE "
  set(TAVORIN_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/tavorin-toolkit.pc.in\"
                 \"${PROJECT_BINARY_DIR}/tavorin-toolkit.pc\" @ONLY)" COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/tavorin-toolkit.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# Manual pages and changelogs are installed compressed, as Debian requires
# (-n: no name or time stamp inside, so a rebuild gives the same bytes).
set(tavorin_compressed "")
function(tavorin_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${source} ${output}
    DEPENDS ${source} VERBATIM)
  set(tavorin_compressed ${tavorin_compressed} ${output} PARENT_SCOPE)
endfunction()
set(gz ${PROJECT_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${gz})
tavorin_gzip(${PROJECT_SOURCE_DIR}/man/tavorin.1 ${gz}/tavorin.1.gz)
tavorin_gzip(${PROJECT_SOURCE_DIR}/man/tavorin-toolkit.3 ${gz}/tavorin-toolkit.3.gz)
# The packages' changelog is CHANGELOG.md written in Debian's format.
set(TAVORIN_MAINTAINER "Tavorin maintainers <maintainers@tavorin.invalid>")
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog
  COMMAND sh -c "awk -v package=tavorin -v maintainer=\"$0\" -f \"$1\" \"$2\" >\"$3\""
          ${TAVORIN_MAINTAINER} ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.awk
          ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.awk
  VERBATIM)
tavorin_gzip(${PROJECT_BINARY_DIR}/changelog ${gz}/changelog.gz)
add_custom_target(tavorin_compressed_docs ALL DEPENDS ${tavorin_compressed})

install(FILES ${gz}/tavorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tavorin)
install(FILES ${gz}/tavorin-toolkit.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
        COMPONENT dev)

# Debian's machine-readable copyright file, its licence text taken from
# LICENSE (each line indented by one space, an empty line written " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tavorin_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" tavorin_holder "${tavorin_licence}")
set(tavorin_holder "${CMAKE_MATCH_1}")
if(NOT tavorin_holder)
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" tavorin_licence "${tavorin_licence}")
string(REGEX REPLACE "\n$" "" tavorin_licence "${tavorin_licence}")
string(REPLACE "\n\n" "\n.\n" tavorin_licence "${tavorin_licence}")
string(REPLACE "\n" "\n " tavorin_licence "${tavorin_licence}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tavorin
Upstream-Contact: ${TAVORIN_MAINTAINER}

Files: *
Copyright: ${tavorin_holder}
License: Expat
 ${tavorin_licence}
")
foreach(component_package tavorin:tavorin dev:${TAVORIN_DEV_PACKAGE})
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${gz}/changelog.gz
          DESTINATION ${tavorin_docdir}/${package} COMPONENT ${component})
endforeach()

# The release number is set once, by project(); the manual pages name it in
# their title line, and this test keeps them in step.
if(BUILD_TESTING)
  add_test(NAME ManualPages.NameTheRelease
           COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION}
                   -DPAGES=${PROJECT_SOURCE_DIR}/man/tavorin.1;${PROJECT_SOURCE_DIR}/man/tavorin-toolkit.3
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_man_version.cmake)
endif()

# --- The Debian packages --------------------------------------------------------

set(CPACK_PACKAGE_NAME tavorin)
set(CPACK_PACKAGE_VENDOR "The Tavorin authors")
set(CPACK_PACKAGE_CONTACT "${TAVORIN_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tavorin dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_TAVORIN_PACKAGE_NAME tavorin)
set(CPACK_DEBIAN_TAVORIN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TAVORIN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TAVORIN_PACKAGE_RECOMMENDS xterm)
set(CPACK_COMPONENT_TAVORIN_DESCRIPTION
"compare two text files line by line at the terminal
tavorin asks for the names of two text files, echoes every line of both as
it reads them, and reports the first line that differs, or that the files
are identical. Its texts are French. When its output is not a terminal it
opens a terminal window of its own (xterm).")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${TAVORIN_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# A static C++ library: linking it needs the C++ runtime's development files,
# and libutf8proc's (character widths and grapheme clusters).
string(REGEX MATCH "^[0-9]+" tavorin_gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
      "libstdc++-${tavorin_gcc_major}-dev | libstdc++-dev, libutf8proc-dev")
else()
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libstdc++-dev, libutf8proc-dev")
endif()
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "cmake, pkgconf | pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
"console toolkit of tavorin (static library and headers)
A small C and C++ library for French console programs: output through an
accent hook that follows the terminal's character set, pauses, bounded
keyboard input, fatal errors, string helpers, a title banner and a terminal
relaunch; a raw-mode line editor for an AZERTY keyboard with a history; an
arithmetic expression evaluator; a recursive directory listing filtered by
extension; and Windows shell helpers with a stand-in on Linux.
.
This package holds the static library, its headers, a CMake package, a
pkg-config file and the manual page tavorin-toolkit(3).")
include(CPack)
