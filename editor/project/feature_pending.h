// The editor's windows reach other windows and threads through tables of
// entries that the program fills when it links them (the source windows,
// the engine's jobs, the effect editors). A call that finds its entry empty
// (a build or test linked without that part) calls feature_pending, so the
// user is told plainly that the function is missing rather than seeing
// nothing happen.
#pragma once

// Shows "该功能尚未实现：<function>" (caption "QuvelFLV编辑器") and returns -1,
// the failure the caller passes on.
int feature_pending(const char* function);

// The text of that message.
constexpr const char* FEATURE_PENDING_TEXT = "该功能尚未实现：";
