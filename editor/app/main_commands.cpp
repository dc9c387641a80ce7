// The main dialog's command table: one row per CMD_MAIN code, in the order
// the dispatcher tests them. The rows come with the main dialog's handlers;
// until then the table is empty and every code is unknown.
#include "app/command_codes.h"

const std::span<const cmd_main_row> CMD_MAIN_TABLE{};
