// The skinned control library is compiled once for each program that
// carries it: zarvcutter, zarvviewer and zarvaudiofx draw a few controls
// differently and hold a few members the others lack. ZARV_SKIN_BUILD is set
// by the build for each copy (see controls/CMakeLists.txt) and is part of
// the library's interface, so code using a copy sees the same class layout.
#pragma once

#define ZARV_SKIN_CUTTER 0
#define ZARV_SKIN_VIEWER 1
#define ZARV_SKIN_AUDIOFX 2

#ifndef ZARV_SKIN_BUILD
#error "ZARV_SKIN_BUILD is set by the controls library target"
#endif

enum class skin_build_kind { cutter = ZARV_SKIN_CUTTER, viewer = ZARV_SKIN_VIEWER, audiofx = ZARV_SKIN_AUDIOFX };

inline constexpr skin_build_kind SKIN_BUILD = static_cast<skin_build_kind>(ZARV_SKIN_BUILD);
inline constexpr bool SKIN_BUILD_IS_CUTTER = SKIN_BUILD == skin_build_kind::cutter;
inline constexpr bool SKIN_BUILD_IS_VIEWER = SKIN_BUILD == skin_build_kind::viewer;
inline constexpr bool SKIN_BUILD_IS_AUDIOFX = SKIN_BUILD == skin_build_kind::audiofx;
