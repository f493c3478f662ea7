# On a Linux host the programs run under Wine, in prefixes of the build tree's
# own. CMake then runs every test program through scripts/wine-run.
#
# Two prefixes: the tests share the first and never change its registry; the
# tests that write the registry run one at a time in the second.
if(CMAKE_HOST_WIN32)
  return()
endif()

find_program(WINE_PROGRAM wine REQUIRED)
set(TAVI_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the tests")
set(TAVI_REGISTRY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-registry CACHE PATH
    "Wine prefix of the tests that write the registry")
configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

add_custom_command(
  OUTPUT ${TAVI_WINEPREFIX}/.tavi-ready ${TAVI_REGISTRY_WINEPREFIX}/.tavi-ready
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/prepare-wine-prefix.sh ${TAVI_WINEPREFIX}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/prepare-wine-prefix.sh ${TAVI_REGISTRY_WINEPREFIX}
  COMMENT "Preparing the Wine prefixes of the tests"
  VERBATIM)
add_custom_target(wineprefix ALL DEPENDS ${TAVI_WINEPREFIX}/.tavi-ready
                                         ${TAVI_REGISTRY_WINEPREFIX}/.tavi-ready)
