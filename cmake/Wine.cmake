# On a Linux host the programs run under Wine, in prefixes of the build tree's
# own. CMake then runs every test program through scripts/wine-run.
#
# The tests share the first prefix and never change its registry; the tests
# that write the registry run one at a time in the second; the tests of the
# shell integration (DDE between launchers, whose broadcast reaches every
# window of a prefix, and the file types) run one at a time in the third, the
# fault builds' tests in the fourth and the hand-off soak in the fifth, so
# that the three one-at-a-time series run beside each other. The tests of
# names in the ANSI code pages have one each.
if(CMAKE_HOST_WIN32)
  return()
endif()

find_program(WINE_PROGRAM wine REQUIRED)
set(TAVI_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the tests")
set(TAVI_REGISTRY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-registry CACHE PATH
    "Wine prefix of the tests that write the registry")
set(TAVI_DESKTOP_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-desktop CACHE PATH
    "Wine prefix of the tests of the shell integration")
set(TAVI_FAULTS_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-faults CACHE PATH
    "Wine prefix of the fault builds' tests")
set(TAVI_SOAK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-soak CACHE PATH
    "Wine prefix of the hand-off soak")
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

# Where the prefixes' templates live (one per architecture and locale, whose
# files the prefixes share through hard links); the build trees of one
# machine may share them.
set(TAVI_WINE_TEMPLATES ${CMAKE_BINARY_DIR}/wineprefix-templates CACHE PATH
    "Templates of the Wine prefixes, whose files the prefixes share")
# Wine's own set-up file: a new Wine makes new prefixes.
set(tavi_wine_inf)
foreach(inf /usr/share/wine/wine.inf /usr/share/wine/wine/wine.inf)
  if(EXISTS ${inf})
    set(tavi_wine_inf ${inf})
    break()
  endif()
endforeach()

# tavi_prepare_prefix(<name> <prefix> [locale]): the target wineprefix-<name>
# makes prefix ready for the programs. With a locale, every program of the
# prefix runs in it (see wine-run).
function(tavi_prepare_prefix name prefix)
  add_custom_command(
    OUTPUT ${prefix}/.tavi-ready
    COMMAND ${CMAKE_COMMAND} -E env TAVI_WINE_TEMPLATES=${TAVI_WINE_TEMPLATES}
            ${CMAKE_SOURCE_DIR}/scripts/prepare-wine-prefix.sh ${prefix} ${TAVI_WINEARCH} ${ARGN}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/prepare-wine-prefix.sh ${tavi_wine_inf}
    COMMENT "Preparing the Wine prefix ${prefix}"
    VERBATIM)
  add_custom_target(wineprefix-${name} DEPENDS ${prefix}/.tavi-ready)
endfunction()

# Each prefix has its target; a build that runs some of the tests makes only
# theirs (scripts/test.sh for the UTF-8 build).
tavi_prepare_prefix(shared ${TAVI_WINEPREFIX})
tavi_prepare_prefix(registry ${TAVI_REGISTRY_WINEPREFIX})
tavi_prepare_prefix(desktop ${TAVI_DESKTOP_WINEPREFIX})
tavi_prepare_prefix(faults ${TAVI_FAULTS_WINEPREFIX})
tavi_prepare_prefix(soak ${TAVI_SOAK_WINEPREFIX})
# All but the code pages', for a run of tests that need none of those.
add_custom_target(wineprefix-common)
add_dependencies(wineprefix-common wineprefix-shared wineprefix-registry wineprefix-desktop
                 wineprefix-faults wineprefix-soak)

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
add_custom_target(wineprefix ALL)
add_dependencies(wineprefix wineprefix-common)
foreach(page ${TAVI_CODE_PAGES})
  set(TAVI_CODE_PAGE_WINEPREFIX_${page} ${CMAKE_BINARY_DIR}/wineprefix-cp${page} CACHE PATH
      "Wine prefix of the tests in ANSI code page ${page}")
  tavi_prepare_prefix(cp${page} ${TAVI_CODE_PAGE_WINEPREFIX_${page}}
                      ${TAVI_CODE_PAGE_LOCALE_${page}})
  add_dependencies(wineprefix wineprefix-cp${page})
endforeach()
