// MFC's worker threads over CreateThread.
#include "platform/afx_thread.h"

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : proc_(proc), param_(param) {}

CWinThread::~CWinThread() {
  if (m_hThread != nullptr) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stack_size, void* security) {
  // Always made suspended, so that the handle and id are stored before the
  // procedure runs (and before an auto-deleting object goes).
  m_hThread = ::CreateThread(security, stack_size, &CWinThread::run, this, flags | CREATE_SUSPENDED, &m_nThreadID);
  if (m_hThread == nullptr) return FALSE;
  if ((flags & CREATE_SUSPENDED) == 0) ::ResumeThread(m_hThread);
  return TRUE;
}

DWORD CWinThread::run(LPVOID p) {
  auto* self = static_cast<CWinThread*>(p);
  const UINT code = self->proc_(self->param_);
  if (self->m_bAutoDelete) delete self;
  return code;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stack_size, DWORD flags,
                           void* security) {
  if (proc == nullptr) return nullptr;
  auto* thread = new CWinThread(proc, param);
  if (!thread->CreateThread(flags | CREATE_SUSPENDED, stack_size, security)) {
    delete thread;
    return nullptr;
  }
  thread->SetThreadPriority(priority);
  if ((flags & CREATE_SUSPENDED) == 0) thread->ResumeThread();
  return thread;
}
