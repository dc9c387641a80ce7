// The file the player's command line names: the text after the program's
// path, trimmed and without surrounding quotes.
#pragma once

#include <cstddef>
#include <string>

// The file path of the whole command line (program path first, as
// GetCommandLineA gives it), or "" when it names none: nothing after the
// program's path, 3 characters or fewer, or a path that does not fit in
// `capacity` bytes with its terminator.
std::string command_line_file(const std::string& line, std::size_t capacity);
