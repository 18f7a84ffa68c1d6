#pragma once
// The large preview of a side-label sheet: a tool window, 621 wide, that
// scrolls over one picture.
#include <QDialog>

class QLabel;
class QScrollArea;

class Ttarrat_preview_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 621;
    static constexpr int kKorkeus = 498;
    static constexpr int kKuvanLeveys = 583;
    static constexpr int kKuvanKorkeus = 1150;

    explicit Ttarrat_preview_form(QWidget *parent = nullptr);

    QScrollArea *vieritys = nullptr;
    QLabel *Esikatselu = nullptr;
};
