// Entry point of Ferrolux.

#include "app/ferrolux_app.h"

int main(int argc, char** argv) { return app::RunFerrolux(argc, argv); }
