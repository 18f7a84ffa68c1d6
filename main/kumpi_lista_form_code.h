#pragma once
// The which-list dialog: show the held search results (1), the list of all
// cards (2), or nothing (3, also for Esc and any other close).
#include <QDialog>

class QPushButton;

class Tkumpi_lista_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 289;
    static constexpr int kKorkeus = 114;
    enum Tulos { Hakutulos = 1, Kaikki = 2, Peruuta = 3 };

    explicit Tkumpi_lista_form(QWidget *parent = nullptr);
    void lataa_kielitiedot();
    void reject() override;

    QPushButton *hakutulos = nullptr;
    QPushButton *kaikki = nullptr;
    QPushButton *peruuta = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// Asks modally; returns 1, 2 or 3.
int kysy_kumpi_lista(QWidget *parent);
