# What an IDE's installation takes from this project, and the archive of it:
# `cpack -G ZIP` in the build directory. The archive holds one folder, tavi\,
# the IDE's own folder, which the user unpacks into the product's folder:
#
#   tavi\install.html   the guide that the message for a missing VM names as
#                       tavi\install.html, relative to the product's folder
#   tavi\guide\         the user guide, docs/ rendered as HTML pages with its
#                       pictures; install.html links its index.html
#   tavi\bin\           the three programs and a commented sample of each
#                       configuration file
#   tavi\doc\           what the package holds, and the licences of the parts
#                       linked into the programs
# The samples choose the VM that the Java of the package's architecture has,
# so that a start with them warns of no missing VM.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TAVI_PROGRAM_BITS 64)
  set(TAVI_JVM_CFG_ARCH amd64)
  set(TAVI_SAMPLE_VM server)
  set(TAVI_SAMPLE_VM_NOTE "# A 64-bit Java, an SDK of Java 8 or earlier as a JDK 9 or later, has the")
  set(TAVI_SAMPLE_VM_NOTE2 "# server VM only.")
else()
  set(TAVI_PROGRAM_BITS 32)
  set(TAVI_JVM_CFG_ARCH i386)
  set(TAVI_SAMPLE_VM client)
  set(TAVI_SAMPLE_VM_NOTE "# A 32-bit J2SE SDK (Java 8 and earlier) has the client VM; a JDK 9 or later")
  set(TAVI_SAMPLE_VM_NOTE2 "# has the server VM only: write SetJavaVM server for it.")
endif()

set(package_sources ${CMAKE_SOURCE_DIR}/resources/package)
set(package_files ${CMAKE_BINARY_DIR}/package-files)
# Text files in Windows' line ends, for any editor there.
foreach(file tavi.conf kaln.conf README.txt third-party-notices.txt)
  configure_file(${package_sources}/${file} ${package_files}/${file} @ONLY NEWLINE_STYLE CRLF)
endforeach()
configure_file(${package_sources}/install.html.in ${package_files}/install.html @ONLY)

# The user guide as HTML, rendered whenever a page or a picture changes.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  file(GLOB guide_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md
       ${CMAKE_SOURCE_DIR}/docs/*.png)
  set(guide_renderer ${CMAKE_SOURCE_DIR}/scripts/render-guide.py)
  add_custom_command(
    OUTPUT ${package_files}/guide/index.html
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${package_files}/guide
    COMMAND ${Python3_EXECUTABLE} ${guide_renderer} ${CMAKE_SOURCE_DIR}/docs
            ${package_files}/guide ${TAVI_PRODUCT_NAME}
    DEPENDS ${guide_sources} ${guide_renderer}
    COMMENT "Rendering the user guide into HTML pages")
  add_custom_target(user_guide ALL DEPENDS ${package_files}/guide/index.html)
  install(DIRECTORY ${package_files}/guide/ DESTINATION guide)
else()
  message(WARNING "Python 3 was not found: the package lacks the user guide (guide\\)")
endif()

install(TARGETS taviw tavi kaln RUNTIME DESTINATION bin)
install(FILES ${package_files}/tavi.conf ${package_files}/kaln.conf DESTINATION bin)
install(FILES ${package_files}/install.html DESTINATION .)
install(FILES ${package_files}/README.txt ${package_files}/third-party-notices.txt DESTINATION doc)

# The mingw-w64 run time and winpthreads are linked into the programs; their
# licences travel with them. Debian keeps them with the toolchain's headers.
find_file(TAVI_TOOLCHAIN_COPYRIGHT copyright
          PATHS /usr/share/doc/mingw-w64-${CMAKE_SYSTEM_PROCESSOR}-dev
                /usr/share/doc/mingw-w64-i686-dev /usr/share/doc/mingw-w64-x86-64-dev
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "The licences of the mingw-w64 run time, shipped in doc\\")
if(TAVI_TOOLCHAIN_COPYRIGHT)
  configure_file(${TAVI_TOOLCHAIN_COPYRIGHT} ${package_files}/mingw-w64-copyright.txt COPYONLY)
  install(FILES ${package_files}/mingw-w64-copyright.txt DESTINATION doc)
else()
  message(WARNING "The mingw-w64 licences were not found (TAVI_TOOLCHAIN_COPYRIGHT): "
                  "the package's doc\\ lacks them")
endif()

# cpack installs what is built; it does not build the tests first
# (scripts/package.sh builds the programs and the guide alone).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tavi-launchers)
set(CPACK_PACKAGE_VENDOR ${TAVI_COMPANY_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TAVI_PRODUCT_NAME} launchers")
set(CPACK_PACKAGE_FILE_NAME tavi-launchers-${PROJECT_VERSION}-win${TAVI_PROGRAM_BITS})
# The archive's one top folder is tavi\, whatever the package is called.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /tavi)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
