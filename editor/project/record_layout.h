// The stored byte layouts of the project's records: little-endian, the
// offsets of the 32-bit program that defined them. Pointer fields are stored
// as 4 bytes of zero and never read back as pointers; texts are stored as
// they stand, zero-padded. Each record's fields are listed once and walked
// by both its store and its load.
#pragma once

#include "project/project_tables.h"

#include <cstddef>
#include <cstdint>

// The head of the project file; the unit blocks follow it.
struct proj_header_rec {
  std::uint8_t magic[3];    // "zcp"
  std::uint8_t version;     // PROJECT_VERSION
  std::int32_t unit_count;  // unit blocks that follow
};

constexpr std::size_t PROJ_HEADER_SIZE = 8;
constexpr std::size_t UNIT_REC_SIZE = 1128;
constexpr std::size_t VEFFECT_REC_SIZE = 632;
constexpr std::size_t AEFFECT_REC_SIZE = 52;
constexpr std::size_t INFILE_REC_SIZE = 1824;

void proj_header_rec_store(const proj_header_rec& header, std::uint8_t* out);
void unit_rec_store(const unit_rec& unit, std::uint8_t* out);
void veffect_rec_store(const veffect_rec& effect, std::uint8_t* out);
void aeffect_rec_store(const aeffect_rec& effect, std::uint8_t* out);
void infile_rec_store(const infile_rec& file, std::uint8_t* out);

// Loading fills every field; pointers come back null. A text field whose
// stored bytes hold no terminating zero makes the load fail (false).
void proj_header_rec_load(const std::uint8_t* in, proj_header_rec& header);
bool unit_rec_load(const std::uint8_t* in, unit_rec& unit);
bool veffect_rec_load(const std::uint8_t* in, veffect_rec& effect);
void aeffect_rec_load(const std::uint8_t* in, aeffect_rec& effect);
bool infile_rec_load(const std::uint8_t* in, infile_rec& file);
