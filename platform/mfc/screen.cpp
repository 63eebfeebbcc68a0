/*
 * Reports the colour depth of the primary screen, or 32 without a QGuiApplication or screen,
 * unless a positive override, kept atomically, is set.
 */
#include <QGuiApplication>
#include <QScreen>
#include <atomic>

#include "platform/mfc/afxscreen.h"

namespace {
std::atomic<int> g_bitsForTests{0};
}

int AfxGetScreenBitsPerPixel() {
  if (const int bits = g_bitsForTests.load()) return bits;
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->depth() : 32;
}

void AfxSetScreenBitsPerPixel(int bits) { g_bitsForTests = bits > 0 ? bits : 0; }
