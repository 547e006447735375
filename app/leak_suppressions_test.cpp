// Font configuration and pango keep process-wide caches that live until
// exit on purpose (the main layout's text is drawn in a test); the leak
// checker is told not to report them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}
