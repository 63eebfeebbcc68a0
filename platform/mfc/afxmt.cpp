/*
 * Builds the MFC-style locks on the standard library: a mutex with timed waits, and an event made
 * of a flag, a mutex and a condition variable. CSingleLock works through a CSyncObject and gives
 * back in its destructor what it acquired.
 */
#include "platform/mfc/afxmt.h"

BOOL CCriticalSection::Lock(DWORD t) {
  if (t == INFINITE) {
    m_mutex.lock();
    return TRUE;
  }
  return m_mutex.try_lock_for(std::chrono::milliseconds(t)) ? TRUE : FALSE;
}
BOOL CCriticalSection::Unlock() {
  m_mutex.unlock();
  return TRUE;
}

CEvent::CEvent(BOOL initial, BOOL manual, LPCTSTR, void*) : m_signalled(initial), m_manual(manual) {}
BOOL CEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_signalled = true;
  }
  if (m_manual) m_cond.notify_all();
  else m_cond.notify_one();
  return TRUE;
}
BOOL CEvent::ResetEvent() {
  std::lock_guard<std::mutex> g(m_mutex);
  m_signalled = false;
  return TRUE;
}
BOOL CEvent::PulseEvent() {
  SetEvent();
  return ResetEvent();
}
BOOL CEvent::Lock(DWORD t) {
  std::unique_lock<std::mutex> g(m_mutex);
  auto ready = [this] { return m_signalled; };
  if (t == INFINITE) m_cond.wait(g, ready);
  else if (!m_cond.wait_for(g, std::chrono::milliseconds(t), ready)) return FALSE;
  // Clearing the flag while still holding the mutex lets one waiter through per signal of an
  // automatic event.
  if (!m_manual) m_signalled = false;
  return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* p, BOOL initial) : m_pObject(p) {
  if (initial) Lock();
}
CSingleLock::~CSingleLock() { Unlock(); }
BOOL CSingleLock::Lock(DWORD t) {
  // Locking again while held returns TRUE without a second acquisition.
  if (!m_pObject || m_bAcquired) return m_bAcquired;
  m_bAcquired = m_pObject->Lock(t);
  return m_bAcquired;
}
BOOL CSingleLock::Unlock() {
  if (m_pObject && m_bAcquired) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}
