// The window kit paints with pango and fontconfig, whose process-wide caches
// live until exit on purpose; the leak checker is told not to report them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}
