// The stand-in of the C run time that a real VM imports from jre\bin, and
// its decoy of the same file name elsewhere: each tells which one was loaded.
#ifdef STANDIN_DECOY
#define STANDIN_RUNTIME_NAME "decoy"
#else
#define STANDIN_RUNTIME_NAME "jre-bin"
#endif

extern "C" __declspec(dllexport) const char* standinRuntimeName() {
    return STANDIN_RUNTIME_NAME;
}
