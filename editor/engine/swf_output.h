// The SWF output's writer; its row is in output_types.cpp.
#pragma once

#include "engine/output_types.h"

std::unique_ptr<output_type_writer> make_swf_output(int picture_path);
