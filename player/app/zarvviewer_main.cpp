// zarvviewer's entry: the application object runs the main window.
#include "app/player_app.h"

Cplayerapp the_app;

int main(int argc, char** argv) { return platform_run_app(argc, argv); }
