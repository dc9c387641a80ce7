// The MP4 and 3GP outputs' writer: one mechanism (the MP4 library's file
// of its kind) with the kind's own figures; their rows are in
// output_types.cpp.
#pragma once

#include "engine/output_types.h"

std::unique_ptr<output_type_writer> make_mp4_output(int picture_path);
std::unique_ptr<output_type_writer> make_3gp_output(int picture_path);
