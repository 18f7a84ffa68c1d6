#pragma once
// A grid whose first row holds the column headers shows them in a header that
// stays in view while the rows scroll, each text read whole.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace qlt::test {

inline void otsikko_pysyy_nakyvissa(QTableWidget &grid, const QStringList &otsikot)
{
    QScrollBar *vieritin = grid.verticalScrollBar();
    ASSERT_GT(vieritin->maximum(), 0) << "enough rows to scroll";
    for (int arvo : {0, vieritin->maximum()}) {
        vieritin->setValue(arvo);
        QApplication::processEvents();
        QHeaderView *otsake = grid.horizontalHeader();
        EXPECT_TRUE(otsake->isVisible());
        EXPECT_LE(otsake->geometry().bottom(), grid.viewport()->geometry().top()) << "above the rows";
        QStringList naytetyt;
        for (int c = 0; c < grid.columnCount(); ++c)
            naytetyt << grid.model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(naytetyt, otsikot);
        const int vara = 2 * otsake->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, otsake);
        for (int c = 0; c < grid.columnCount(); ++c)
            EXPECT_LE(otsake->fontMetrics().horizontalAdvance(naytetyt.value(c)) + vara, otsake->sectionSize(c))
                << naytetyt.value(c).toStdString() << " is read whole";
        EXPECT_TRUE(grid.isRowHidden(0)) << "the header row is not shown twice";
    }
}

} // namespace qlt::test
