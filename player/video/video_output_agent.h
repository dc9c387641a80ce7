// The video output's agent: a hidden window of the UI thread through which
// engine threads have the video window shown, placed, styled and hidden
// (the window belongs to the UI thread, so only that thread changes it).
#pragma once

#include "platform/winuser.h"

#include <functional>

// Runs `job` on the agent's thread and returns when it has run (at once
// when called there, or without an agent).
void video_agent_run(const std::function<void()>& job);
// Hides the video window and clears its shown flag.
void video_agent_hide();
