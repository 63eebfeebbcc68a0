// The grid scrolled sideways as the author scrolls it: each cell stands under its header.
#include <QtWidgets>

#include "list_fixture.h"

using namespace liststest;

TEST(EditListScroll, CellsStayUnderTheirHeadersAfterASidewaysScroll) {
    Model m;
    ListHost<> h(CRect(0, 0, 300, 200));
    clearLayout(u"TEST_SIDEWAYS");
    h.list.init(&m.manager, u"TEST_SIDEWAYS", 3);
    for (int i = 0; i < 10; ++i) h.list.addColumn(column(i, kColAscii, u"Column"));
    h.list.finishColumnSetup();
    CStringArray texts;
    for (int i = 0; i < 10; ++i) texts.Add(u"x");
    h.list.addTextRow(nullptr, 1, texts, true);
    h.host.ShowWindow(SW_SHOW);
    auto* view = qobject_cast<QTreeView*>(h.list.GetQWidget());
    ASSERT_TRUE(view);
    for (int step = 0; step < 3; ++step) {
        view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(view->horizontalScrollBar()->value(), 0);
    // Where the list paints each cell: its header item less the list's horizontal scroll position.
    const int scroll = h.list.GetScrollPos(SB_HORZ);
    for (int i = 0; i < 10; ++i) {
        CRect item;
        h.list.GetHeaderCtrl()->GetItemRect(i, &item);
        EXPECT_EQ(item.left - scroll, view->header()->sectionViewportPosition(i)) << i;
    }
}
