# Makes the archive as a user gets it and unpacks it for the package tests.
#   cmake -DBUILD=<build directory> -DCPACK=<cpack> -P make_package.cmake
set(unpacked ${BUILD}/test-work/package)
file(REMOVE_RECURSE ${unpacked})
file(GLOB archives ${BUILD}/package/*.zip)
if(archives)
  file(REMOVE ${archives})
endif()

execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack -G ZIP failed (${result}):\n${out}${err}")
endif()
file(GLOB archives ${BUILD}/package/*.zip)
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} archives, not one: ${archives}\n${out}")
endif()

file(MAKE_DIRECTORY ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${archives} DESTINATION ${unpacked})
message(STATUS "Unpacked ${archives} into ${unpacked}")
