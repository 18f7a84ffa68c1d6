/*
 * Builds a tool window that shows a label picture scaled into a fixed-size label inside a
 * vertically scrolling area whose width the user cannot change.
 */
#include "tapes/tarrat_preview_code.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

Ttarrat_preview_form::Ttarrat_preview_form(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("tarrat_preview_form"));
    setWindowTitle(QStringLiteral("Esikatselu (tarrat ovat todellisuudessa vielä tarkempia)"));
    // Equal minimum and maximum widths leave only the height resizable.
    setMinimumWidth(kLeveys);
    setMaximumWidth(kLeveys);
    resize(kLeveys, kKorkeus);

    vieritys = new QScrollArea(this);
    vieritys->setObjectName(QStringLiteral("vieritys"));
    vieritys->setFrameShape(QFrame::NoFrame);
    vieritys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vieritys->verticalScrollBar()->setTracking(true);
    auto *sisalto = new QWidget;
    // The added 16 is an 8-pixel margin on each side, matching the label's offset at (8, 8) below.
    sisalto->setFixedSize(kKuvanLeveys + 16, kKuvanKorkeus + 16);
    Esikatselu = new QLabel(sisalto);
    Esikatselu->setObjectName(QStringLiteral("Esikatselu"));
    Esikatselu->setGeometry(8, 8, kKuvanLeveys, kKuvanKorkeus);
    // Any pixmap set later is stretched to kKuvanLeveys by kKuvanKorkeus.
    Esikatselu->setScaledContents(true);
    vieritys->setWidget(sisalto);

    auto *asettelu = new QVBoxLayout(this);
    asettelu->setContentsMargins(0, 0, 0, 0);
    asettelu->addWidget(vieritys);
}
