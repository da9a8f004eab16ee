// Leak-check defaults compiled into the sanitizer builds of tests and the program: system
// libraries (display, GL, D-Bus, audio servers) keep allocations for the life of the process.
// Our own code is never suppressed (so SDL itself, whose threads run our callbacks, is not).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libGLX\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:swrast_dri.so\n"
         "leak:libEGL\n"
         "leak:libasound.so\n"
         "leak:libpulse\n"
         "leak:libfontconfig.so\n";
}
