# On a Linux host the programs run under Wine, in prefixes of the build tree's
# own. CMake then runs every test program through scripts/wine-run.
#
# Three prefixes: the tests share the first and never change its registry;
# the tests that write the registry run one at a time in the second; the
# tests of the shell integration (DDE between launchers, whose broadcast
# reaches every window of a prefix, and the file types) run one at a time in
# the third. The tests of names in the ANSI code pages have one each.
if(CMAKE_HOST_WIN32)
  return()
endif()

find_program(WINE_PROGRAM wine REQUIRED)
set(TAVI_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the tests")
set(TAVI_REGISTRY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-registry CACHE PATH
    "Wine prefix of the tests that write the registry")
set(TAVI_DESKTOP_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-desktop CACHE PATH
    "Wine prefix of the tests of the shell integration")
configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# The programs' architecture decides the prefixes': a 32-bit build runs in
# win32 prefixes, a 64-bit build in win64 ones.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TAVI_WINEARCH win64)
else()
  set(TAVI_WINEARCH win32)
endif()

# The command that makes prefix ready for the programs; a target of the
# calling directory depends on ${prefix}/.tavi-ready to have it made. With a
# locale, every program of the prefix runs in it (see wine-run).
function(tavi_prepare_prefix prefix)
  add_custom_command(
    OUTPUT ${prefix}/.tavi-ready
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/prepare-wine-prefix.sh ${prefix} ${TAVI_WINEARCH} ${ARGN}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/prepare-wine-prefix.sh
    COMMENT "Preparing the Wine prefix ${prefix}"
    VERBATIM)
endfunction()

set(tavi_prefixes ${TAVI_WINEPREFIX} ${TAVI_REGISTRY_WINEPREFIX} ${TAVI_DESKTOP_WINEPREFIX})
set(tavi_prefix_marks)
foreach(prefix ${tavi_prefixes})
  tavi_prepare_prefix(${prefix})
  list(APPEND tavi_prefix_marks ${prefix}/.tavi-ready)
endforeach()
# The three alone, for a run of tests that need no code page prefix.
add_custom_target(wineprefix-common DEPENDS ${tavi_prefix_marks})
set(tavi_prefix_marks)

# The tests of names in an ANSI code page: a prefix per code page, whose
# programs run in a locale that gives it (Wine takes the code page from the
# locale of the process that starts it).
set(TAVI_CODE_PAGES 1252 1253 1251 932 936 949 950)
set(TAVI_CODE_PAGE_LOCALE_1252 C.UTF-8)
set(TAVI_CODE_PAGE_LOCALE_1253 el_GR.UTF-8)
set(TAVI_CODE_PAGE_LOCALE_1251 ru_RU.UTF-8)
set(TAVI_CODE_PAGE_LOCALE_932 ja_JP.UTF-8)
set(TAVI_CODE_PAGE_LOCALE_936 zh_CN.UTF-8)
set(TAVI_CODE_PAGE_LOCALE_949 ko_KR.UTF-8)
set(TAVI_CODE_PAGE_LOCALE_950 zh_TW.UTF-8)
foreach(page ${TAVI_CODE_PAGES})
  set(TAVI_CODE_PAGE_WINEPREFIX_${page} ${CMAKE_BINARY_DIR}/wineprefix-cp${page} CACHE PATH
      "Wine prefix of the tests in ANSI code page ${page}")
  tavi_prepare_prefix(${TAVI_CODE_PAGE_WINEPREFIX_${page}} ${TAVI_CODE_PAGE_LOCALE_${page}})
  list(APPEND tavi_prefix_marks ${TAVI_CODE_PAGE_WINEPREFIX_${page}}/.tavi-ready)
endforeach()
add_custom_target(wineprefix ALL DEPENDS ${tavi_prefix_marks})
add_dependencies(wineprefix wineprefix-common)
