// Under the leak checker: the OpenGL driver stack (Mesa, its LLVM, EGL, GL
// dispatch) and SDL's video subsystem keep allocations for the life of the
// process. They are not ours to report; our own allocations stay checked.
#if defined(TARVEK_ASAN)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libEGL\n"
         "leak:libGLX\n"
         "leak:libglapi\n"
         "leak:libGLdispatch\n"
         "leak:libepoxy\n"
         "leak:libSDL2\n"
         "leak:libdrm\n";
}
#endif
