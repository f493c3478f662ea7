# The JNI header (jni.h) comes from any JDK; its machine-dependent part for the
# Windows targets is the project's own common/jni_md.h, so the JDK's
# platform directory (include/linux, include/win32) is never on the path.
file(GLOB tavi_jdk_includes /usr/lib/jvm/*/include)
find_path(TAVI_JNI_INCLUDE_DIR jni.h PATHS ${tavi_jdk_includes} $ENV{JAVA_HOME}/include
          NO_CMAKE_FIND_ROOT_PATH REQUIRED DOC "Directory of a JDK's jni.h")
add_library(tavi_jni INTERFACE)
target_include_directories(tavi_jni SYSTEM INTERFACE ${TAVI_JNI_INCLUDE_DIR})
target_include_directories(tavi_jni INTERFACE ${CMAKE_SOURCE_DIR}/common)
