// The stored byte layouts of the project's records: little-endian, the
// offsets of the 32-bit program that defined them. Pointer fields are stored
// as 4 bytes of zero and never read back as pointers; texts are stored as
// they stand, zero-padded.
#pragma once

#include "project/project_tables.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t UNIT_REC_SIZE = 1128;
constexpr std::size_t VEFFECT_REC_SIZE = 632;
constexpr std::size_t AEFFECT_REC_SIZE = 52;
constexpr std::size_t INFILE_REC_SIZE = 1824;

void unit_rec_store(const unit_rec& unit, std::uint8_t* out);
void veffect_rec_store(const veffect_rec& effect, std::uint8_t* out);
void aeffect_rec_store(const aeffect_rec& effect, std::uint8_t* out);
void infile_rec_store(const infile_rec& file, std::uint8_t* out);

// Loading fills every field; pointers come back null. A text field whose
// stored bytes hold no terminating zero makes the load fail (false).
bool unit_rec_load(const std::uint8_t* in, unit_rec& unit);
bool veffect_rec_load(const std::uint8_t* in, veffect_rec& effect);
void aeffect_rec_load(const std::uint8_t* in, aeffect_rec& effect);
bool infile_rec_load(const std::uint8_t* in, infile_rec& file);
