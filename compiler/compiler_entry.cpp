/*
 * Hands the process's arguments to compilerMain and returns its exit code.
 */
#include "compiler.h"

int main(int argc, char** argv) {
    return compilerMain(argc, argv);
}
