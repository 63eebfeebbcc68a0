// Synchronisation objects of the framework over the standard library.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/win32/windows.h"

#ifndef INFINITE
constexpr DWORD INFINITE = 0xFFFFFFFF;
#endif

class CSyncObject {
 public:
  virtual ~CSyncObject() = default;
  virtual BOOL Lock(DWORD dwTimeout = INFINITE) = 0;
  virtual BOOL Unlock() = 0;
};

// Recursive, as a Windows critical section is.
class CCriticalSection : public CSyncObject {
 public:
  BOOL Lock(DWORD dwTimeout = INFINITE) override;
  BOOL Unlock() override;

 private:
  std::recursive_timed_mutex m_mutex;
};

class CMutex : public CCriticalSection {
 public:
  explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR = nullptr, void* = nullptr) {
    if (bInitiallyOwn) Lock();
  }
};

class CEvent : public CSyncObject {
 public:
  explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR = nullptr,
                  void* = nullptr);
  BOOL SetEvent();
  BOOL ResetEvent();
  BOOL PulseEvent();
  // Waits until signalled; an auto-reset event is reset by the wait it ends.
  BOOL Lock(DWORD dwTimeout = INFINITE) override;
  BOOL Unlock() override { return TRUE; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cond;
  bool m_signalled;
  bool m_manual;
};

class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
  ~CSingleLock();
  BOOL Lock(DWORD dwTimeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return m_bAcquired; }

 private:
  CSyncObject* m_pObject;
  BOOL m_bAcquired = FALSE;
};
