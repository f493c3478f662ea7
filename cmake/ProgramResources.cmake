# What every program carries beside its code: the icon, the Java home dialog,
# the version information and the application manifest, each program's own
# copy made from the templates in resources/, and the image's version and
# flags in its PE header.
option(TAVI_UTF8_CODE_PAGE
       "Make UTF-8 the programs' ANSI code page (honoured from Windows 10 1903)" OFF)

set(TAVI_COMPANY_NAME "Ferrant")
set(TAVI_PRODUCT_NAME "Ferrant Tavrin X7")
set(TAVI_COPYRIGHT "Copyright (C) 2026 Ferrant")

if(TAVI_UTF8_CODE_PAGE)
  set(TAVI_ACTIVE_CODE_PAGE_ELEMENT "
      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>")
else()
  set(TAVI_ACTIVE_CODE_PAGE_ELEMENT "")
endif()

# tavi_program_resources(<target> <program> <description>): the resources of
# <target>, which is installed as <program>.exe and described as
# <description> in its version information.
function(tavi_program_resources target program description)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(TAVI_PROGRAM ${program})
  set(TAVI_FILE_DESCRIPTION ${description})
  set(TAVI_MANIFEST_FILE ${dir}/${program}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/resources/program.manifest.in ${TAVI_MANIFEST_FILE} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/resources/program.rc.in ${dir}/${program}.rc @ONLY)
  # windres reads these files, but reports only the headers as dependencies.
  set_source_files_properties(${dir}/${program}.rc PROPERTIES OBJECT_DEPENDS
    "${TAVI_MANIFEST_FILE};${CMAKE_SOURCE_DIR}/resources/launcher.ico")
  target_sources(${target} PRIVATE ${dir}/${program}.rc)
  target_include_directories(${target} PRIVATE
                             $<$<COMPILE_LANGUAGE:RC>:${CMAKE_SOURCE_DIR}/resources>)
  # The image version in the PE header: major and minor. CMake's own link
  # rule writes 0.0 after the link options, and the VERSION property that it
  # reads instead makes versioned names and symbolic links on a Linux host;
  # a flag given as a library comes after that rule's. Terminal Server aware:
  # the programs keep nothing in the Windows directory or win.ini, which a
  # terminal server would otherwise map per user for them.
  target_link_libraries(${target} PRIVATE
    -Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${PROJECT_VERSION_MINOR})
  target_link_options(${target} PRIVATE -Wl,--tsaware)
endfunction()

# tavi_separate_debug_data(<target>): outside Debug builds the program ships
# without its debug data, which goes into <program>.exe.debug beside it; the
# program names that file, so a debugger still finds it.
function(tavi_separate_debug_data target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy of the toolchain not found: the programs' debug data cannot be separated")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

# The icon is drawn by a script from the shape description beside it; both
# and the drawn file are kept in resources/. `cmake --build build --target
# icon` redraws it after the description changed.
find_package(Python3 COMPONENTS Interpreter)
set(TAVI_ICON_DRAWING ${CMAKE_SOURCE_DIR}/scripts/draw-icon.py
    ${CMAKE_SOURCE_DIR}/resources/launcher-icon.txt ${CMAKE_SOURCE_DIR}/resources/launcher.ico)
if(Python3_Interpreter_FOUND)
  add_custom_target(icon COMMAND ${Python3_EXECUTABLE} ${TAVI_ICON_DRAWING}
                    COMMENT "Drawing resources/launcher.ico from resources/launcher-icon.txt"
                    VERBATIM)
endif()
