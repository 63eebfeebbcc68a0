/*
 * Checks two things the dialogs draw on: the icons fetched by number and the bar that shows how
 * far a job has come. Each icon is drawn to a pixmap and reduced to a hash, so that two numbers
 * with the same picture are found by a set. The shared icon handles are watched through the
 * process's count of GDI objects, which must not move however often a caller destroys them. The
 * progress bar is stepped past its end, set below its start and stepped from several threads at
 * once.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPixmap>

#include <set>
#include <thread>
#include <vector>

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxgdiext.h"
#include "platform/pavlet/jqvicons.h"
#include "platform/pavlet/progressbar.h"

namespace {

// Two pixmaps give the same hash only if their pixels match, because both are first converted to
// one format and differing storage formats cannot make them look different.
QByteArray fingerprint(const QPixmap& pm) {
  const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  return QCryptographicHash::hash(
      QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()),
      QCryptographicHash::Md5);
}

// The element icons of the navigators and the icons the dialogs name.
TEST(JqvIcons, EveryIconIs16x16AndTellsItselfApart) {
  std::vector<int> ids = {100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204, 205, 206, 207,
                          908, 911, 913, 914, 1809, 1815, 1818, 1819};
  for (int id = 300; id <= 369; ++id) ids.push_back(id);
  for (int id = 500; id <= 525; ++id) ids.push_back(id);
  for (int id = 600; id <= 605; ++id) ids.push_back(id);
  for (int id = 700; id <= 712; ++id) ids.push_back(id);
  for (int id = 1108; id <= 1110; ++id) ids.push_back(id);
  for (int id = 1400; id <= 1419; ++id) ids.push_back(id);
  std::set<QByteArray> seen;
  for (int id : ids) {
    SCOPED_TRACE(id);
    const QPixmap pm = JqvIconPixmap(id);
    ASSERT_EQ(pm.size(), QSize(16, 16));
    const QImage img = pm.toImage();
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 15)) == 0 || qAlpha(img.pixel(15, 0)) == 0 ||
                  qAlpha(img.pixel(0, 0)) == 0,
              true);  // corners show the background: the icon is not a plain block
    // The set refuses a hash it already holds, so the second of two equal icons is the one
    // reported.
    EXPECT_TRUE(seen.insert(fingerprint(pm)).second) << "icon " << id << " looks like another";
  }
  EXPECT_EQ(fingerprint(JqvIconPixmap(100)), fingerprint(JqvIconPixmap(100)));
}

// Dialogs and paints ask for the same icons again and again: each id has one shared handle,
// which a caller's DestroyIcon leaves usable for the next.
TEST(JqvIcons, LoadJqvIconSharesOneHandlePerIcon) {
  HICON a = LoadJqvIcon(JQV_ICON_GROUP_CLOSED);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LoadJqvIcon(JQV_ICON_GROUP_CLOSED), a);
  EXPECT_NE(LoadJqvIcon(JQV_ICON_GROUP_OPEN), a);
  // Counted after both icons are loaded, so that making them is not mistaken for a leak.
  const DWORD objects = GetGuiResources(nullptr, GR_GDIOBJECTS);
  DestroyIcon(a);
  EXPECT_FALSE(AfxPixmapFromIcon(a).isNull()) << "DestroyIcon must leave the shared icon";
  for (int i = 0; i < 100; ++i) DestroyIcon(LoadJqvIcon(JQV_ICON_GROUP_CLOSED));
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), objects);
}

TEST(ProgressBar, StepsStayInTheRange) {
  CProgressBar bar(u"Processing data...", 100, 3, FALSE, 0);
  EXPECT_EQ(bar.GetText(), u"Processing data...");
  int lower = -1, upper = -1;
  bar.GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 3);
  // StepIt returns the position before the step: 0, then 1, which leaves the bar at 2.
  EXPECT_EQ(bar.StepIt(), 0);
  EXPECT_EQ(bar.StepIt(), 1);
  EXPECT_EQ(bar.GetPos(), 2);
  bar.StepIt();
  bar.StepIt();
  EXPECT_EQ(bar.GetPos(), 3);  // never beyond the end
  bar.SetText(u"66% complete");
  EXPECT_EQ(bar.GetText(), u"66% complete");
  EXPECT_EQ(bar.SetPos(-5), 3);
  EXPECT_EQ(bar.GetPos(), 0);
  bar.OffsetPos(2);
  bar.Clear();
  EXPECT_EQ(bar.GetPos(), 0);
  EXPECT_TRUE(bar.GetText().IsEmpty());
  CProgressBar zero(u"x", 100, 0, FALSE, 0);  // an empty job still has a usable range
  zero.GetRange(lower, upper);
  EXPECT_GT(upper, lower);
}

TEST(ProgressBar, WorkerThreadsStepIt) {
  CProgressBar bar(u"Processing data...", 100, 400, FALSE, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      // Four threads of 100 steps meet the upper end of 400 exactly, so a single lost step shows
      // as 399.
      for (int i = 0; i < 100; ++i) bar.StepIt();
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(bar.GetPos(), 400);
}

}  // namespace
