#pragma once
// The cover window: the current card's cover at full size over the main
// window, on black; the arrow keys step to the previous or next card with a
// cover, and a click closes it.
#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QMenu;

class Tcover_form : public QDialog {
public:
    explicit Tcover_form(QWidget *parent = nullptr);
    ~Tcover_form() override;

    QLabel *cover_image = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QMenu *Cover_popup = nullptr;
    QAction *find_next = nullptr, *find_prev = nullptr;

    // Loads a picture file into cover_image; false when it cannot be read.
    // A picture larger than the room the window gives it is shown scaled down.
    bool lataa(const QString &tiedosto);
    void keskita_kuva();
    void find_nextClick();
    void find_prevClick();

protected:
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void siirry(int suunta);
    void nayta_kuva();

    QImage m_kuva;
    QSize m_tila; // the largest picture the window shows unscaled; empty before it is placed
};

// The window while it is shown, else nullptr.
extern Tcover_form *cover_form;
