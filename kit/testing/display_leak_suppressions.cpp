// GTK, GDK, the X libraries, font configuration and pango keep process-wide
// state until exit on purpose; the leak checker is told not to report it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libX11.so\nleak:libgio-2.0.so\nleak:libcairo.so\n"
         "leak:libgdk_pixbuf-2.0.so\nleak:libatk\nleak:libdbus\nleak:libepoxy\n";
}
