// The editor's windows call operations of windows and threads that are not
// built yet (the analysis window, the source windows, the previews and
// renders, the timeline and the effect panels). Each such call site calls
// feature_pending instead, so the user is told plainly that the function is
// missing rather than seeing nothing happen.
#pragma once

// Shows "该功能尚未实现：<function>" (caption "QuvelFLV编辑器") and returns -1,
// the failure the caller passes on.
int feature_pending(const char* function);

// The text of that message.
constexpr const char* FEATURE_PENDING_TEXT = "该功能尚未实现：";
