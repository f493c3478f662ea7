# The resources that every program carries: the icon, the Java home dialog
# and the application manifest. Each program gets its own copy, made from the
# templates in resources/.
option(TAVI_UTF8_CODE_PAGE
       "Make UTF-8 the programs' ANSI code page (honoured from Windows 10 1903)" OFF)

if(TAVI_UTF8_CODE_PAGE)
  set(TAVI_ACTIVE_CODE_PAGE_ELEMENT "
      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>")
else()
  set(TAVI_ACTIVE_CODE_PAGE_ELEMENT "")
endif()

# tavi_program_resources(<target> <program>): the resources of <target>,
# which is installed as <program>.exe.
function(tavi_program_resources target program)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(TAVI_PROGRAM ${program})
  set(TAVI_MANIFEST_FILE ${dir}/${program}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/resources/program.manifest.in ${TAVI_MANIFEST_FILE} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/resources/program.rc.in ${dir}/${program}.rc @ONLY)
  # windres reads these files, but reports only the headers as dependencies.
  set_source_files_properties(${dir}/${program}.rc PROPERTIES OBJECT_DEPENDS
    "${TAVI_MANIFEST_FILE};${CMAKE_SOURCE_DIR}/resources/launcher.ico")
  target_sources(${target} PRIVATE ${dir}/${program}.rc)
  target_include_directories(${target} PRIVATE
                             $<$<COMPILE_LANGUAGE:RC>:${CMAKE_SOURCE_DIR}/resources>)
endfunction()
