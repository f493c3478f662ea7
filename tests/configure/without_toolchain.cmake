# A contributor's first configuration on Linux, without the toolchain file:
# it ends with the project's own message, before any compiler is looked for,
# and the same build directory then configures with the toolchain file.
#   cmake -DSOURCE=<sources> -DWORK=<scratch directory> -P without_toolchain.cmake
set(build ${WORK}/configure-without-toolchain)
file(REMOVE_RECURSE ${build})

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(said "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "The configuration without the toolchain file succeeded:\n${said}")
endif()
foreach(expected "The launchers are 32-bit Windows programs" "cmake/i686-w64-mingw32.cmake")
  string(FIND "${said}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The message does not say \"${expected}\":\n${said}")
  endif()
endforeach()
foreach(unwanted "CMAKE_RC_COMPILER" "compiler identification")
  string(FIND "${said}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The configuration got as far as \"${unwanted}\":\n${said}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build}
                        -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/i686-w64-mingw32.cmake
                        -DBUILD_TESTING=OFF
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "After it, the configuration with the toolchain file failed:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${build})
