// zarvviewer's pictures, menus and strings, drawn and built in code and
// registered by number (player/app/resource.h) before any window uses them.
#pragma once

// Registers them once (later calls do nothing), with the skinned control
// library's own pictures.
void player_register_resources();
