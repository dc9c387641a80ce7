// MFC's worker threads (AfxBeginThread and CWinThread), and the kernel calls
// under them: threads started suspended and resumed, and thread priorities.
//
// A priority is kept as a request: the thread remembers what it was asked
// for and reports it back, but runs at the process's normal scheduling (a
// desktop program may not raise its own threads on Linux).
#pragma once

#include "platform/afx.h"
#include "platform/kernel.h"

// CreateThread's flag: the thread waits until ResumeThread.
#define CREATE_SUSPENDED 0x00000004u
// The previous suspend count (1 for a suspended thread, 0 for a running
// one), or 0xFFFFFFFF for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);  // THREAD_PRIORITY_ERROR_RETURN for a bad handle

using AFX_THREADPROC = UINT (*)(LPVOID param);

// One worker thread. With m_bAutoDelete (the default) the object deletes
// itself, closing its handle, when the thread's procedure returns; a caller
// that waits for the thread starts it CREATE_SUSPENDED, clears
// m_bAutoDelete, resumes it, and deletes the object after the wait.
class ZARV_CLASS_EXPORT CWinThread : public CObject {
public:
  CWinThread(AFX_THREADPROC proc, LPVOID param);
  ~CWinThread() override;  // closes the handle; a running thread runs on

  BOOL CreateThread(DWORD flags = 0, UINT stack_size = 0, void* security = nullptr);
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;

private:
  static DWORD run(LPVOID self);
  AFX_THREADPROC proc_;
  LPVOID param_;
};

// Starts proc(param) on a new thread at the requested priority; null when
// the thread cannot be made.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stack_size = 0, DWORD flags = 0, void* security = nullptr);
