// zarvcutter: the video editor's program.
#include "app/editor_app.h"

namespace {
Ceditorapp the_app;
}

int main(int argc, char** argv) { return platform_run_app(argc, argv); }
